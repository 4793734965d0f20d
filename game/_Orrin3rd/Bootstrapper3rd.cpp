/*
 * Builds the service object from its template and marks it to outlive scene changes, reporting
 * failure through the return value.
 */
#include "game/_Orrin3rd/Bootstrapper3rd.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

bool Bootstrapper3rd::Execute() {
    auto prefab = eng::Assets::LoadSync<eng::Prefab>("Services");
    eng::GameObject* services = prefab ? prefab->Instantiate() : nullptr;
    // Runs before the check below, so the template is released whether or not the instantiation
    // worked.
    eng::Assets::Release("Services");
    if (!services) {
        eng::Log::Error("Bootstrapper3rd: the template \"Services\" could not be instantiated; the game runs "
                        "without analytics, remote values, attribution or notifications");
        return false;
    }
    services->MarkSurvivesSceneChanges();
    return true;
}
