/*
 * Plays a skeleton animation as a scene component. Awake builds the skeleton and its animation
 * state from the registered fields, Update advances the state and poses the skeleton, and Render
 * and bounds place that pose with the object's world matrix. Without skeleton data, Update and
 * Render do nothing.
 */
#include "engine/render/SkeletonAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/Painter.h"

namespace eng {

namespace {

const bool registered = RegisterComponent<SkeletonAnimation>("SkeletonAnimation")
                            .Base("Renderer")
                            .Field("skeletonData", &SkeletonAnimation::skeletonData)
                            .Field("initialSkinName", &SkeletonAnimation::initialSkinName)
                            .Field("animationName", &SkeletonAnimation::animationName)
                            .Field("loop", &SkeletonAnimation::loop)
                            .Field("timeScale", &SkeletonAnimation::timeScale)
                            .Field("unscaledTime", &SkeletonAnimation::unscaledTime)
                            .Field("color", &SkeletonAnimation::color)
                            .Done();

} // namespace

SkeletonAnimation::SkeletonAnimation() {
    receivesUpdates = true;
}

void SkeletonAnimation::Initialize() {
    InitializeSkeleton(skeletonData, initialSkinName, animationName, loop, skeleton, animationState);
}

void SkeletonAnimation::Awake() {
    Initialize();
}

void SkeletonAnimation::Update() {
    if (!valid())
        return;
    float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A time scale of 2 turns a 0.02 s frame into 0.04 s of animation. Time advances before Apply,
    // so the pose belongs to the current frame.
    animationState.Update(dt * timeScale);
    animationState.Apply(skeleton);
}

Rect SkeletonAnimation::bounds() const {
    Affine2 world = WorldMatrixOf(transform());
    // With no skeleton, the box shrinks to a point at the object's world position.
    if (!valid())
        return Rect::FromMinMax(world.Apply({}), world.Apply({}));
    return world.TransformRect(skeleton.LocalBounds());
}

void SkeletonAnimation::Render(RenderContext& ctx) {
    if (!valid())
        return;
    // Skeleton::Draw multiplies this tint by the skeleton's and each slot's colour.
    skeleton.Draw(ctx.painter, ctx.worldToTarget * WorldMatrixOf(transform()),
                  color * MaterialColor(Material::kTint));
}

} // namespace eng
