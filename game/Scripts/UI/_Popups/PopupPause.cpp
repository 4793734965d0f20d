/*
 * Runs the pause, quit and settings popups. Pause holds the run with a ticker; back resumes it,
 * while home closes the popup and opens quit without resuming. Quit then either resumes or goes to
 * the home screen after an interstitial offer, and settings closes after the same kind of offer.
 * Quit and settings each use a flag, cleared in OnEnable, that ignores presses once leaving has
 * begun.
 */
#include "game/Scripts/UI/_Popups/PopupPause.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/Scripts/UI/_Popups/Settings.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

namespace {
void Resume() {
    // Does not ask whether another popup holds the run, unlike PopupKit::ResumeUnlessHeld.
    if (GameController::HasInstance())
        GameController::Instance()->ResumeGame();
}

bool PrivacyRequired() {
    // With no function set, the privacy entry counts as not required and is hidden.
    return PopupSettings::privacyOptionsRequired && PopupSettings::privacyOptionsRequired();
}
} // namespace

// --- pause ----------------------------------------------------------------------------------------------

void PopupPause::OnEnable() {
    QorController::OnEnable();
    if (Settings* s = settings.Get())
        s->Setup();
    if (GameController::HasInstance())
        GameController::Instance()->PauseGame(true);
    // The ticks pause the run again if something else resumes it behind the popup.
    PopupKit::StartRePause(disposable, this);
}

void PopupPause::OnDisable() {
    QorController::OnDisable();
    PopupKit::StopRePause(disposable);
}

void PopupPause::OnKeyBack() {
    PopupKit::PostChoice(PopupNames::PAUSE, "resume");
    PopupKit::CloseOwn(PopupNames::PAUSE);
    PopupKit::ClickFeedback();
    // Stopped before Resume, or the next tick would pause the run again.
    PopupKit::StopRePause(disposable);
    Resume();
}

void PopupPause::OnBtnHomeClicked() {
    // There is no Resume on this path: the run stays paused and the quit popup decides.
    PopupKit::StopRePause(disposable);
    PopupKit::LeaveFeedback();
    PopupKit::PostChoice(PopupNames::PAUSE, "home");
    PopupKit::CloseOwn(PopupNames::PAUSE);
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        navigator->OpenPopup(PopupNames::QUIT);
}

// --- quit -----------------------------------------------------------------------------------------------

void PopupQuit::OnEnable() {
    // Quit does not pause by itself; opened from the pause popup, it finds the run already paused.
    QorController::OnEnable();
    leaving = false;
}

void PopupQuit::OnKeyBack() {
    if (leaving)
        return;
    PopupKit::ClickFeedback();
    PopupKit::PostChoice(PopupNames::QUIT, "stay");
    PopupKit::CloseOwn(PopupNames::QUIT);
    Resume();
}

void PopupQuit::OnBtnHomeClicked() {
    if (leaving)
        return;
    // Set before the offer, so a second press or the back key does nothing while the advertisement
    // is up.
    leaving = true;
    // Captures nothing, so it can run even if the popup is gone by the time the offer ends.
    auto leave = [] {
        PopupKit::PostChoice(PopupNames::QUIT, "quit");
        PopupKit::CloseOwn(PopupNames::QUIT);
        PopupKit::LeaveFeedback();
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenScreen(ScreenNames::HOME);
    };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(leave, "BtnQuit_PopupQuit", false);
    else
        leave();
}

// --- settings -------------------------------------------------------------------------------------------

void PopupSettings::Start() {
    QorController::Start();
    if (eng::Button* button = _privacyButton.Get()) {
        eng::Handle<PopupSettings> self(this);
        // Added in Start, not in OnEnable, so reopening the popup does not add a second listener.
        button->onClick.AddListener([self] {
            if (PopupSettings* popup = self.Get())
                popup->ShowPrivacyOptionsForm();
        });
        button->gameObject()->SetActive(PrivacyRequired());
    }
}

void PopupSettings::OnEnable() {
    QorController::OnEnable();
    closing = false;
    if (Settings* s = settings.Get())
        s->Setup();
    // The privacy entry follows the consent service at every opening, not only the first.
    if (eng::Button* button = _privacyButton.Get())
        button->gameObject()->SetActive(PrivacyRequired());
}

void PopupSettings::OnKeyBack() {
    if (closing)
        return;
    closing = true;
    auto close = [] {
        PopupKit::PostChoice(PopupNames::SETTINGS, "close");
        PopupKit::CloseOwn(PopupNames::SETTINGS);
        PopupKit::ClickFeedback();
    };
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(close, "BtnClose_PopupSettings", false);
    else
        close();
}

void PopupSettings::ShowPrivacyOptionsForm() {
    if (!showPrivacyOptionsForm)
        return;
    eng::Handle<PopupSettings> self(this);
    showPrivacyOptionsForm([self](const std::string& error) {
        // The form may answer after the popup is gone, so the handle is resolved here; the
        // requirement may have changed meanwhile, so it is asked again.
        if (PopupSettings* popup = self.Get())
            if (eng::Button* button = popup->_privacyButton.Get())
                button->interactable = PrivacyRequired();
        if (!error.empty())
            eng::Log::Error("PopupSettings: privacy options form: " + error);
    });
}

namespace {
const bool registered =
    eng::RegisterComponent<PopupPause>("PopupPause").Base("QorController").Field("settings", &PopupPause::settings).Done() &&
    eng::RegisterComponent<PopupQuit>("PopupQuit").Base("QorController").Done() &&
    eng::RegisterComponent<PopupSettings>("PopupSettings")
        .Base("QorController")
        .Field("settings", &PopupSettings::settings)
        .Field("_privacyButton", &PopupSettings::_privacyButton)
        .Done();
const bool methods =
    eng::UIMethods::Register<PopupPause>("PopupPause", "OnBtnHomeClicked", &PopupPause::OnBtnHomeClicked) &&
    eng::UIMethods::Register<PopupQuit>("PopupQuit", "OnBtnHomeClicked", &PopupQuit::OnBtnHomeClicked);
} // namespace
