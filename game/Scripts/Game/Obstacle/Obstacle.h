#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"

namespace eng {
class SpriteRenderer;
} // namespace eng

/// Base of every obstacle kind: the things on a stage that burst the balloon when they touch it and that
/// the protector pushes away. Obstacles do nothing on their own each frame: the stage sets them up when it
/// is set up and steps them (ManualUpdate) every unpaused frame, last to first.
class Obstacle : public eng::Component {
public:
    Obstacle() { receivesUpdates = false; }

    /// The obstacle's picture; also what the visibility test looks at.
    eng::Handle<eng::SpriteRenderer> view;

    virtual void Setup() = 0;
    /// Any collision of the obstacle's body.
    virtual void OnCollide() = 0;
    virtual void CheckToActive() = 0;
    virtual void ManualUpdate() = 0;

    /// True while `view` exists and some camera draws it.
    bool IsVisible() const;
    /// The bomb: a visible obstacle with a rigid body leaves the removal effect behind and is destroyed.
    void OnActiveBoosterBomb();

    /// The activation band test of the waking kinds: the obstacle's height above the balloon lies within
    /// [range.x, range.y] (world units). Fails while there is no balloon.
    bool IsInActiveRange(eng::Vec2 range) const;
    /// How far (relative to the heights) a quick height may lie from the exact one: thousands of times the
    /// rounding of a deep hierarchy, so a decision taken on it is the exact pose's decision.
    static constexpr float kQuickTolerance = 1e-4f;

    /// Seconds the removal effect stays before it is destroyed.
    static constexpr float kDestroyEffectSeconds = 1.0f;

    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};
