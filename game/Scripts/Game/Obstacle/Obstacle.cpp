#include "game/Scripts/Game/Obstacle/Obstacle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Timers.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"

#include <cmath>

static const bool registered =
    eng::RegisterComponent<Obstacle>("Obstacle").Field("view", &Obstacle::view).Done();

bool Obstacle::IsVisible() const {
    const eng::SpriteRenderer* picture = view.Get();
    return picture && picture->isVisible();
}

void Obstacle::OnActiveBoosterBomb() {
    if (!IsVisible() || !GetComponent<eng::Rigidbody2D>())
        return;
    GameController* game = GameController::Instance();
    if (game->destroyObstVFXPrefab) {
        eng::GameObject* effect =
            game->destroyObstVFXPrefab->Instantiate(transform()->position(), 0.0f, nullptr);
        if (effect) {
            eng::Handle<eng::GameObject> handle(effect);
            eng::Timers::Delay(
                kDestroyEffectSeconds,
                [handle] {
                    if (eng::GameObject* live = handle.Get())
                        eng::Destroy(live);
                },
                false, effect->transform());
        }
    }
    eng::Destroy(gameObject());
}

bool Obstacle::IsInActiveRange(eng::Vec2 range) const {
    if (!GameController::HasInstance())
        return false;
    const BallController* ball = GameController::Instance()->balloon.Get();
    if (!ball)
        return false;
    const float ballY = ball->transform()->position().y;
    // Most obstacles are far from their band: a height from the parent's pose and this one's local map
    // (one product, where the exact pose composes every level up) settles them when it is clearly in or
    // out; near an edge of the band the exact pose decides.
    bool exact = false;
    const eng::Affine2 quick = transform()->QuickWorldMatrix(exact);
    if (!exact) {
        const float d = quick.ty - ballY;
        const eng::Vec2 local = transform()->localPosition();
        const float tolerance = kQuickTolerance * (1.0f + std::fabs(quick.ty) + std::fabs(ballY) +
                                                   std::fabs(local.x) + std::fabs(local.y));
        if (d < range.x - tolerance || d > range.y + tolerance)
            return false;
        if (range.x + tolerance < d && d < range.y - tolerance)
            return true;
    }
    const float d = transform()->position().y - ballY;
    return range.x <= d && d <= range.y;
}

void Obstacle::OnCollisionEnter2D(const eng::Collision2D&) {
    OnCollide();
}

void Obstacle::OnBecameVisible() {
    eng::Log::Error(name() + " became visible");
}

void Obstacle::OnBecameInvisible() {
    eng::Log::Error(name() + " became invisible");
}
