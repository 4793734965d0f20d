/*
 * Holds what the obstacle kinds share: the visibility test, removal by the bomb, the height band
 * test against the balloon, and the forwarding of physics collisions to the kind's own OnCollide.
 * Bomb removal depends on the visibility test, while the band test reads the balloon through
 * GameController and needs no picture.
 */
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
            // The timer keeps a handle, not the raw pointer, because the effect may be gone before
            // the delay is up; the callback then finds null and does nothing.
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
    // Most obstacles are far from their band: a first look at the height settles them when it is clearly
    // in or out; near an edge of the band the exact height decides.
    float tolerance = 0.0f;
    const float height = QuickHeight(transform(), tolerance);
    // With range (2, 5), the ball at 10 and a quick height of 13, d is 3 and the answer is true at
    // once; a d of 2.0001 is within the tolerance of the edge, so the exact height decides.
    if (tolerance > 0.0f) {
        const float d = height - ballY;
        // The ball's height enters the difference too, so the margin grows with its magnitude.
        tolerance += kQuickTolerance * std::fabs(ballY);
        if (d < range.x - tolerance || d > range.y + tolerance)
            return false;
        if (range.x + tolerance < d && d < range.y - tolerance)
            return true;
    }
    const float d = (tolerance > 0.0f ? transform()->position().y : height) - ballY;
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
