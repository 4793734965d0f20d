#pragma once

#include "engine/core/Prefab.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"

#include <memory>
#include <vector>

/// A cannon: while the balloon is within its band it fires a projectile every `fireRate` seconds of
/// active time along its right axis, and steps the projectiles it fired. The projectiles live under the
/// game container, not the stage, so they do not scroll; they go with the shooter.
class ObstShooter : public Obstacle {
public:
    /// What it fires; it must carry an Obstacle component, normally a ProjectileObst.
    std::shared_ptr<eng::Prefab> projectilePrefab;
    /// Seconds of active time between shots.
    float fireRate = 0.0f;
    /// Strength of each projectile's push, newtons.
    float force = 0.0f;
    /// Firing direction, degrees counter-clockwise from world right (the obstacle's rotation).
    float shootAngle = 0.0f;
    eng::Vec2 activeRange{-5.0f, 10.0f};
    /// The projectiles fired that may still exist.
    std::vector<eng::Handle<Obstacle>> obstacles;
    /// Whether the balloon is within the band this frame.
    bool isActive = false;
    /// Active time since the last shot, seconds.
    float timeCounter = 0.0f;

    void Setup() override;
    void OnCollide() override {}
    void CheckToActive() override;
    void ManualUpdate() override;
    /// Turns the shooter to `shootAngle`.
    void RotateByVar();
    /// Counts active time and fires when it reaches `fireRate`.
    void Shoot();
    /// Steps the listed projectiles, last to first, dropping the ones that are gone.
    void UpdateSpawnedObst();
    const std::vector<eng::Handle<Obstacle>>& GetSpawnedObst() const { return obstacles; }

    void OnDestroy() override;
};
