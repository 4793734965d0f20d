#include "game/Scripts/Game/BallUICam.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"

static const bool registered = eng::RegisterComponent<BallUICam>("BallUICam").Done();

void BallUICam::LateUpdate() {
    // Asking for the controller would make one; a follower has nothing to follow without it.
    if (!GameController::HasInstance())
        return;
    const BallController* ball = GameController::Instance()->balloon.Get();
    if (!ball)
        return;
    transform()->SetPosition(ball->transform()->position());
}
