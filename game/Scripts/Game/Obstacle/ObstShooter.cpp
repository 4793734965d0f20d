/*
 * Times shots while the balloon is in range, and keeps a handle to each projectile so it can step
 * and finally destroy it. Setup must run first, as it aims the shooter and primes the timer. Each
 * active frame then fires if due and steps the listed shots; outside the range both the timer and
 * that stepping stand still.
 */
#include "game/Scripts/Game/Obstacle/ObstShooter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/ProjectileObst.h"

#include <cmath>
#include <utility>

static const bool registered = eng::RegisterComponent<ObstShooter>("ObstShooter")
                                   .Base("Obstacle")
                                   .Field("projectilePrefab", &ObstShooter::projectilePrefab)
                                   .Field("fireRate", &ObstShooter::fireRate)
                                   .Field("force", &ObstShooter::force)
                                   .Field("shootAngle", &ObstShooter::shootAngle)
                                   .Field("activeRange", &ObstShooter::activeRange)
                                   .Done();

void ObstShooter::Setup() {
    RotateByVar();
    isActive = false;
    // A full counter makes the first active frame fire at once instead of waiting one period.
    timeCounter = fireRate;
    obstacles.clear();
}

void ObstShooter::CheckToActive() {
    // Not latched: the shooter falls silent again when the balloon leaves the range.
    isActive = IsInActiveRange(activeRange);
}

void ObstShooter::ManualUpdate() {
    CheckToActive();
    if (!isActive)
        return;
    // Shooting first means a new projectile gets its first step in the same frame.
    Shoot();
    UpdateSpawnedObst();
}

void ObstShooter::RotateByVar() {
    transform()->SetRotation(shootAngle);
}

void ObstShooter::Shoot() {
    timeCounter += eng::Time::deltaTime();
    // Periods round up to whole frames: with fireRate 0.1 and 1/65 s steps, the seventh step
    // (0.108 s) fires.
    if (timeCounter < fireRate)
        return;
    // The count restarts whether or not a shot could be made, so a broken template is reported once per
    // period rather than every frame.
    timeCounter = 0.0f;
    if (!projectilePrefab) {
        eng::Log::Info("<color=red>" + name() + " has no projectile to fire!</color>");
        return;
    }
    GameController* game = GameController::Instance();
    eng::GameObject* shot =
        projectilePrefab->Instantiate(transform()->position(), 0.0f, game->gameContainer.Get());
    if (!shot)
        return;
    Obstacle* projectile = shot->GetComponent<Obstacle>();
    if (!projectile) {
        eng::Log::Info("<color=red>" + name() + ": the projectile " + shot->name +
                       " has no Obstacle!</color>");
        eng::Destroy(shot);
        return;
    }
    projectile->Setup();
    if (auto* push = dynamic_cast<ProjectileObst*>(projectile)) {
        const float radians = transform()->rotation() * eng::Mathf::Deg2Rad;
        // The push follows the current rotation: 90 degrees with force 5 gives about (0, 5).
        push->AddForce(eng::Vec2{std::cos(radians), std::sin(radians)} * force);
    }
    obstacles.emplace_back(projectile);
}

void ObstShooter::UpdateSpawnedObst() {
    for (int i = static_cast<int>(obstacles.size()) - 1; i >= 0; --i) {
        // Stepping a projectile may shorten the list, so the index is checked again before use.
        if (i >= static_cast<int>(obstacles.size()))
            continue;
        Obstacle* projectile = obstacles[static_cast<std::size_t>(i)].Get();
        if (!projectile) {
            obstacles.erase(obstacles.begin() + i);
            continue;
        }
        projectile->ManualUpdate();
    }
}

void ObstShooter::OnDestroy() {
    // The shots go with the cannon at once, not at the end of the frame: a bomb or a visibility test later
    // in the same frame must not find shots whose shooter is already gone.
    const std::vector<eng::Handle<Obstacle>> fired = std::move(obstacles);
    obstacles.clear();
    for (const auto& entry : fired)
        if (Obstacle* projectile = entry.Get())
            eng::DestroyImmediate(projectile->gameObject());
}
