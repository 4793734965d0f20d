/*
 * Collecting it hands over to the run's controller at once, which sweeps the obstacles of its live
 * stages.
 */
#include "game/Scripts/Game/Buff/ShockWave.h"

#include "engine/core/ComponentRegistry.h"
#include "game/Scripts/Game/GameController.h"

void ShockWave::Active() {
    GameController::Instance()->ActiveBoosterBomb();
}

namespace {
const bool registered =
    eng::RegisterComponent<ShockWave>("ShockWave").Base("Buff").Field("force", &ShockWave::force).Done();
} // namespace
