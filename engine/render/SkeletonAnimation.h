#pragma once

#include "engine/render/AnimationState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Skeleton.h"

#include <memory>
#include <string>

namespace eng {

/// The stand-in for a skeletal animation in the world (the balloon): a skeleton posed by an animation
/// state every frame and drawn as a renderer (enable or disable it like any renderer).
///
///     view->animationState.SetAnimation(0, "animation", true);
///     view->skeleton.SetSkin(skinName);
///     view->skeleton.SetSlotsToSetupPose();
///     view->animationState.Apply(view->skeleton);
class SkeletonAnimation : public Renderer {
public:
    SkeletonAnimation();

    std::shared_ptr<SkeletonData> skeletonData;
    /// Skin and animation set when the component wakes (empty: none).
    std::string initialSkinName;
    std::string animationName;
    bool loop = true;
    /// Multiplies the playback speed.
    float timeScale = 1.0f;
    /// Play on real time, so the animation goes on while the game is paused.
    bool unscaledTime = false;
    Color color = Color::White();

    Skeleton skeleton;
    AnimationState animationState;

    /// (Re)builds the skeleton and state from skeletonData, with the initial skin and animation. Done on
    /// wake; call again after changing skeletonData.
    void Initialize();
    bool valid() const { return skeleton.data() != nullptr; }

    void Awake() override;
    void Update() override;
    Rect bounds() const override;
    void Render(RenderContext& context) override;
};

} // namespace eng
