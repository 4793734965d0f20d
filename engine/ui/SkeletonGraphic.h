#pragma once

#include "engine/render/AnimationState.h"
#include "engine/render/Skeleton.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace eng {

/// A skeletal animation drawn by a canvas, in the element's own space: the skeleton's origin sits at the
/// element's pivot and one skeleton unit is `unitScale` canvas units, so the animation lays out, scales,
/// fades and sorts like any other graphic of its canvas (the stars over a win panel, a chest in a popup).
/// It plays on real time by default, since popups animate while the game is paused.
///
///     graphic->animationState.SetAnimation(0, "Open", false);
class SkeletonGraphic : public Graphic {
public:
    SkeletonGraphic();

    std::shared_ptr<SkeletonData> skeletonData;
    /// Skin and animation set when the component wakes (empty: none).
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = false;
    /// Canvas units per skeleton unit (sprites are drawn at 100 pixels per unit).
    float unitScale = 100.0f;
    /// Multiplies the playback speed.
    float timeScale = 1.0f;
    /// Play on game time instead (stands still while the game is paused).
    bool scaledTime = false;

    Skeleton skeleton;
    AnimationState animationState;

    /// (Re)builds the skeleton and state from skeletonData with the initial skin and animation. Done on
    /// wake; call again after changing skeletonData.
    void Initialize();
    bool valid() const { return skeleton.data() != nullptr; }
    /// Length of a named animation in seconds (0 when there is none).
    float AnimationDuration(const std::string& name) const;
    /// Advances the animation by `seconds` and poses the skeleton (Update does this every frame).
    void Advance(float seconds);

    void Awake() override;
    void Update() override;
    void Populate(UIDrawList& out, const UINode& node) const override;
    bool HitTest(Vec2, const UINode&) const override { return false; }
};

} // namespace eng
