#pragma once

#include "game/Scripts/Game/Obstacle/Obstacle.h"

namespace eng {
class Rigidbody2D;
} // namespace eng

/// A shooter's shot: pushed once when fired, then moved only by physics until it falls below the kill
/// line, is removed by the bomb, or its shooter goes.
class ProjectileObst : public Obstacle {
public:
    eng::Handle<eng::Rigidbody2D> rb2D;

    /// How far below the camera's lower edge a shot is removed, world units.
    static constexpr float kKillMargin = 0.5f;

    void Setup() override {}
    void OnCollide() override {}
    void CheckToActive() override {}
    void ManualUpdate() override;
    /// Adds the push to the body as a force (not an impulse), newtons.
    void AddForce(eng::Vec2 force);
    /// Destroys the shot at once once it is below the kill line.
    void SelfDestroy();
};
