#pragma once

#include "game/Scripts/Game/Obstacle/Obstacle.h"

namespace eng {
class Rigidbody2D;
} // namespace eng

/// Waits, held by its stage, until the balloon comes within its band (or something hits it), then falls
/// for good under the physics engine, starting with the stream's velocity of that frame.
class AutoDropObst : public Obstacle {
public:
    /// The body that starts to fall.
    eng::Handle<eng::Rigidbody2D> rb2D;
    /// Activation band: heights above the balloon, world units (see Obstacle::IsInActiveRange).
    eng::Vec2 activeRange{-5.0f, 10.0f};
    /// Latched once the obstacle is released.
    bool isActive = false;

    void Setup() override;
    void OnCollide() override;
    void CheckToActive() override;
    void ManualUpdate() override;
    /// Releases it: dynamic, moving with the stream's velocity.
    void Active();
};
