#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vec2.h"

#include <cmath>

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
    /// A first look at the world height of `t` (of an obstacle, a shot, anything deep in the course) that
    /// does not compose its pose level by level. The exact height, `t->position().y`, lies within
    /// `tolerance` of it; `tolerance` is 0 when the height returned is the exact one. A test decided by the
    /// look with the tolerance to spare is decided as the exact height decides it.
    static float QuickHeight(const eng::Transform* t, float& tolerance);
    /// How far (relative to the heights and offsets) a quick height may lie from the exact one: thousands of
    /// times the rounding of a deep hierarchy.
    static constexpr float kQuickTolerance = 1e-4f;

    /// Seconds the removal effect stays before it is destroyed.
    static constexpr float kDestroyEffectSeconds = 1.0f;

    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};

inline float Obstacle::QuickHeight(const eng::Transform* t, float& tolerance) {
    // The parent's kept pose times this local map: one product, where the exact pose composes every level
    // up (the stages nest ten deep), and rounds differently from it by a few units in the last place per
    // level. The margin is thousands of times that.
    bool exact = false;
    const eng::Affine2 quick = t->QuickWorldMatrix(exact);
    if (!exact) {
        const eng::Vec2 local = t->localPosition();
        tolerance = kQuickTolerance * (1.0f + std::fabs(quick.ty) + std::fabs(local.x) + std::fabs(local.y));
        // Not a number or not finite anywhere the height is made from: only the exact height will do.
        if (std::isfinite(tolerance + quick.b + quick.d))
            return quick.ty;
    }
    tolerance = 0.0f;
    return t->position().y;
}
