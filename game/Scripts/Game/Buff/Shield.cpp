/*
 * Collecting the pickup plays its sound, hands speed and duration to the run's controller and then
 * destroys the pickup; the shield's state lives in the controller, so the effect outlasts this
 * object.
 */
#include "game/Scripts/Game/Buff/Shield.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/SoundController.h"

void Shield::Active() {
    SoundController::PlaySFX(SFX::SFXShield, 1.0f, false);
    GameController::Instance()->ActiveBoosterShield(buffSpeed, buffDuration, false, [] {});
    eng::Destroy(gameObject());
}

namespace {
const bool registered = eng::RegisterComponent<Shield>("Shield")
                            .Base("Buff")
                            .Field("buffSpeed", &Shield::buffSpeed)
                            .Field("buffDuration", &Shield::buffDuration)
                            .Done();
} // namespace
