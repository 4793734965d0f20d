/*
 * Plays a skeletal animation and draws it as one quad for each visible slot. Awake builds the
 * skeleton and animation state from the data, Update passes the chosen clock's step to Advance,
 * which moves the state on and poses the skeleton, and Populate turns that pose into draw
 * commands. Until the skeleton has data, advancing and drawing do nothing.
 */
#include "engine/ui/SkeletonGraphic.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILayout.h"

namespace eng {

SkeletonGraphic::SkeletonGraphic() {
    // The pose advances every frame; a graphic otherwise needs no update.
    receivesUpdates = true;
    // Together with HitTest returning false, this keeps the animation out of pointer hits.
    raycastTarget = false;
}

void SkeletonGraphic::Initialize() {
    InitializeSkeleton(skeletonData, initialSkinName, startingAnimation, startingLoop, skeleton, animationState);
}

float SkeletonGraphic::AnimationDuration(const std::string& name) const {
    const SkeletonAnimationData* animation = skeletonData ? skeletonData->FindAnimation(name) : nullptr;
    return animation ? animation->duration : 0.0f;
}

void SkeletonGraphic::Advance(float seconds) {
    if (!valid())
        return;
    // Time moves first and the pose follows, so the skeleton shows the moment just reached and not
    // the previous frame's.
    animationState.Update(seconds * timeScale);
    animationState.Apply(skeleton);
}

void SkeletonGraphic::Awake() {
    Initialize();
}

void SkeletonGraphic::Update() {
    Advance(scaledTime ? Time::deltaTime() : Time::unscaledDeltaTime());
}

void SkeletonGraphic::Populate(UIDrawList& out, const UINode& node) const {
    if (!valid())
        return;
    const Affine2 toElement = Affine2::TRS({}, 0.0f, {unitScale, unitScale});
    for (const SkeletonSlot& slot : skeleton.slots()) {
        if (!slot.attachment)
            continue;
        UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Quad, node);
        Color c = slot.color * skeleton.color * color * tint;
        // Fades multiply: a slot alpha of 0.5 under a node alpha of 0.5, with the other factors 1,
        // gives 0.25.
        c.a *= Mathf::Clamp01(node.alpha) * Mathf::Clamp01(crossFadeAlpha);
        if (c.a <= 0.0f)
            continue;
        cmd.color = c;
        cmd.texture = slot.attachment;
        // Applied right to left: the slot's pose, the scale to canvas units, then the element's
        // place on screen. With unitScale 100, a slot at (1, 2) lands at (100, 200) in the
        // element.
        cmd.transform = node.toScreen * toElement * Affine2::TRS(slot.position, slot.rotation, slot.scale);
        cmd.rect = slot.attachment->localBounds();
        out.commands.push_back(std::move(cmd));
    }
}

namespace {
const bool registered = RegisterComponent<SkeletonGraphic>("SkeletonGraphic")
                            .Base("Graphic")
                            .Field("skeletonData", &SkeletonGraphic::skeletonData)
                            .Field("initialSkinName", &SkeletonGraphic::initialSkinName)
                            .Field("startingAnimation", &SkeletonGraphic::startingAnimation)
                            .Field("startingLoop", &SkeletonGraphic::startingLoop)
                            .Field("unitScale", &SkeletonGraphic::unitScale)
                            .Field("timeScale", &SkeletonGraphic::timeScale)
                            .Field("scaledTime", &SkeletonGraphic::scaledTime)
                            .Done();
} // namespace

} // namespace eng
