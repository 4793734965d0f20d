/*
 * Pauses the run when the popup opens and hands it back on closing, through PopupKit's check for
 * other holders. The settings button posts the choice and asks the platform to open the system
 * settings; its handler does not close the popup, whatever the result.
 */
#include "game/Scripts/UI/_Popups/PopupNoInternet.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Label.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

#include <exception>

void PopupNoInternet::OnEnable() {
    QorController::OnEnable();
    if (GameController::HasInstance())
        GameController::Instance()->PauseGame(false);
    // The caption is written at every opening and replaces the label's earlier text; a missing
    // button or label is skipped.
    if (eng::GameObject* button = btnOpenSettings.Get())
        if (auto* caption = button->GetComponentInChildren<eng::Label>(true))
            caption->text = "OPEN SETTINGS";
}

void PopupNoInternet::OnDisable() {
    QorController::OnDisable();
    // Another popup (revive, pause, quit...) still holds the run: it lets it go itself.
    PopupKit::ResumeUnlessHeld(PopupNames::DISCONNECTED);
}

void PopupNoInternet::OnBtnOpenSettingsClicked() {
    PopupKit::ClickFeedback();
    // Posted before the attempt, so the event records the press even when the settings do not
    // open.
    PopupKit::PostChoice(PopupNames::DISCONNECTED, "open_settings");
    // A false result and a std::exception are both just logged, so a failed attempt does not
    // disturb the popup.
    try {
        if (!eng::Platform::systemIntents().OpenSystemSettings())
            eng::Log::Info("PopupNoInternet: the system settings could not be opened");
    } catch (const std::exception& e) {
        eng::Log::Exception(e.what(), "PopupNoInternet.OnBtnOpenSettingsClicked");
    }
}

namespace {
const bool registered = eng::RegisterComponent<PopupNoInternet>("PopupNoInternet")
                            .Base("QorController")
                            .Field("btnOpenSettings", &PopupNoInternet::btnOpenSettings)
                            .Done();
const bool methods = eng::UIMethods::Register<PopupNoInternet>("PopupNoInternet", "OnBtnOpenSettingsClicked",
                                                               &PopupNoInternet::OnBtnOpenSettingsClicked);
} // namespace
