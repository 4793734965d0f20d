#pragma once

#include "game/Scripts/Game/Obstacle/Obstacle.h"

namespace eng {
class Rigidbody2D;
} // namespace eng

/// Rides with its stage until the first collision of any kind, then is moved by physics for good: the
/// crowds the protector pushes aside.
class PassiveObst : public Obstacle {
public:
    eng::Handle<eng::Rigidbody2D> rb2D;
    /// Latched after the first collision.
    bool isActive = false;

    void Setup() override;
    void OnCollide() override;
    void CheckToActive() override {}
    void ManualUpdate() override {}
};
