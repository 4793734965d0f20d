/*
 * Holds the lost run paused until the player picks retry or home, and lets one choice through per
 * opening. A press stops the ticker and makes the offer; the offer's continuation marks the
 * decision, posts it, closes the popup and then acts. OnEnable resets this state, and OnDisable
 * ends the music ducking and stops the ticker.
 */
#include "game/Scripts/UI/_Popups/PopupLose.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"

void PopupLose::OnEnable() {
    QorController::OnEnable();
    decided = false;
    offer.Reset();
    if (GameController::HasInstance())
        GameController::Instance()->PauseGame(false);
    SoundController::DuckMusic(true);
    PopupKit::StartRePause(disposable, this);
}

void PopupLose::OnBtnRetryClicked() {
    // Two guards for two moments: Busy covers the time the advertisement is on screen, decided the
    // time after a choice has gone through.
    if (decided || offer.Busy())
        return;
    PopupKit::ClickFeedback();
    // A ticker still running after the retry could pause the new run.
    PopupKit::StopRePause(disposable);
    // The callback may come after the popup is destroyed, so the handle is tested before a member
    // is read.
    offer.Interstitial("BtnRetry_PopupLose", [this, self = eng::Handle<PopupLose>(this)] {
        if (!self || decided)
            return;
        // Set before closing, so that a late continuation of the other button returns at once.
        decided = true;
        PopupKit::PostChoice(PopupNames::LOSE, "retry");
        PopupKit::CloseOwn(PopupNames::LOSE);
        if (GameController::HasInstance())
            GameController::Instance()->RetryGame();
    });
}

void PopupLose::OnBtnHomeClicked() {
    if (decided || offer.Busy())
        return;
    PopupKit::LeaveFeedback();
    PopupKit::StopRePause(disposable);
    offer.Interstitial("BtnHome_PopupLose", [this, self = eng::Handle<PopupLose>(this)] {
        if (!self || decided)
            return;
        decided = true;
        PopupKit::PostChoice(PopupNames::LOSE, "home");
        PopupKit::CloseOwn(PopupNames::LOSE);
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenScreen(ScreenNames::HOME);
    });
}

void PopupLose::OnKeyBack() {
    // Back goes home: leaving the popup must not leave the run paused with a burst balloon.
    OnBtnHomeClicked();
}

void PopupLose::OnDisable() {
    QorController::OnDisable();
    SoundController::DuckMusic(false);
    PopupKit::StopRePause(disposable);
}

namespace {
const bool registered = eng::RegisterComponent<PopupLose>("PopupLose").Base("QorController").Done();
const bool methods =
    eng::UIMethods::Register<PopupLose>("PopupLose", "OnBtnRetryClicked", &PopupLose::OnBtnRetryClicked) &&
    eng::UIMethods::Register<PopupLose>("PopupLose", "OnBtnHomeClicked", &PopupLose::OnBtnHomeClicked);
} // namespace
