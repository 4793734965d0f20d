/*
 * Keeps the smallest distance to the balloon seen so far and, once a frame measures a larger one,
 * latches and reports to the run's controller, which counts the shield down by these reports.
 */
#include "game/Scripts/Game/CheckPoint.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"

void CheckPoint::Update() {
    if (isReached || !GameController::HasInstance())
        return;
    GameController* controller = GameController::Instance();
    const BallController* ball = controller->balloon.Get();
    if (!ball)
        return;
    // The world is flat: stage depth plays no part in how close the balloon came.
    const float d = (transform()->position() - ball->transform()->position()).Length();
    // Equal distances do not count as passed: with 5, 3, 3, 4 the report comes at the 4.
    if (d <= minDistance) {
        minDistance = d;
        return;
    }
    isReached = true;
    controller->OnReachSpawnPos();
}

namespace {
const bool registered = eng::RegisterComponent<CheckPoint>("CheckPoint")
                            .Field("isReached", &CheckPoint::isReached)
                            .Field("minDistance", &CheckPoint::minDistance)
                            .Done();
} // namespace
