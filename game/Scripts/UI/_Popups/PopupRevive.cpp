/*
 * Runs the revive offer as a race between a real-time countdown and the two buttons. Opening
 * pauses the run, ducks the music and starts IECountdown; whichever of timeout, finished rewarded
 * advertisement or decline comes first sets `decided`, and the others then do nothing. Each
 * outcome posts its choice, closes the popup and hands the run to GameController: OnRevive after
 * the advertisement, OnCompleteGame otherwise. `offer` blocks the buttons and stops the clock
 * while an advertisement is pending.
 */
#include "game/Scripts/UI/_Popups/PopupRevive.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/UIParticleSystem.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/UI/PopupNames.h"

#include <cmath>

namespace {
// The group is found as the label's parent, so moving the label in the layout changes what is
// hidden; null when the label is unset or has no parent.
eng::GameObject* CountdownGroup(const eng::Handle<eng::Label>& label) {
    eng::Label* l = label.Get();
    eng::Transform* parent = l ? l->transform()->parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

void SetShown(const eng::Handle<eng::GameObject>& handle, bool shown) {
    if (eng::GameObject* go = handle.Get())
        go->SetActive(shown);
}
} // namespace

// Going through an integer drops the sign of a negative zero. The opening 5.25 reads 5, stays so
// down to just above 4.5, and reads 0 from 0.5 on.
std::string PopupRevive::CountdownLabel(float t) {
    // Nearest whole number, halves to the even neighbour (4.5 -> 4, 3.5 -> 4); a frame that ends well past
    // zero still reads 0.
    const long long shown = std::llrint(static_cast<double>(std::max(t, 0.0f)));
    return std::to_string(std::max(shown, 0LL));
}

void PopupRevive::OnEnable() {
    QorController::OnEnable();
    // If the same object is opened again it still carries the last outcome; without this reset the
    // buttons would ignore taps and the timeout would end without closing the popup.
    decided = false;
    offer.Reset();
    StartCoroutine(IECountdown());
    if (GameController::HasInstance())
        GameController::Instance()->PauseGame(false);
    SoundController::DuckMusic(true);
    if (eng::GameObject* group = CountdownGroup(txtCountdown))
        group->SetActive(true);
    SetShown(vfx, false);
    SetShown(btnRevive, true);
    SetShown(btnNo, true);
}

eng::Routine PopupRevive::IECountdown() {
    float t = kCountdownSeconds;
    SoundController::PlaySFX(SFX::SFXCountdown, 0.5f, false);
    while (t > 0.0f) {
        // An advertisement asked for here covers the popup: the offer's time stands still under it.
        if (!offer.Busy())
            t -= eng::Time::unscaledDeltaTime();
        if (eng::Label* label = txtCountdown.Get())
            label->text = CountdownLabel(t);
        co_await eng::NextFrame{};
    }
    // A revive or decline during the loop has already closed the popup and reported; a second
    // OnCompleteGame must not follow.
    if (decided)
        co_return;
    // Set before the break effect, so a tap or late callback in the next 1.5 seconds cannot revive
    // a run that is about to be lost.
    decided = true;
    eng::GameObject* reviveButton = btnRevive.Get();
    eng::Transform* shaken = reviveButton ? reviveButton->transform()->parent() : nullptr;
    if (shaken && shaken->gameObject()->rectTransform())
        eng::Tween::ShakeAnchorPos(shaken->gameObject()->rectTransform(), 0.5f, 100.0f, 25, 90.0f, false, true)
            .SetUpdate(true);
    SoundController::PlaySFX(SFX::SFXBreakBall, 1.0f, false);
    if (eng::GameObject* group = CountdownGroup(txtCountdown))
        group->SetActive(false);
    if (eng::GameObject* effect = vfx.Get()) {
        effect->SetActive(true);
        if (auto* particles = effect->GetComponent<eng::UIParticleSystem>())
            particles->Play();
    }
    SetShown(btnRevive, false);
    SetShown(btnNo, false);
    co_await eng::WaitForSecondsRealtime{kBreakSeconds};
    PopupKit::PostChoice(PopupNames::REVIVE, "timeout");
    PopupKit::CloseOwn(PopupNames::REVIVE);
    if (GameController::HasInstance())
        GameController::Instance()->OnCompleteGame();
}

void PopupRevive::Lose(const char* choice) {
    // The tap checked this too, but the interstitial ran in between, and the outcome may have been
    // fixed since.
    if (decided)
        return;
    decided = true;
    PopupKit::PostChoice(PopupNames::REVIVE, choice);
    PopupKit::CloseOwn(PopupNames::REVIVE);
    if (GameController::HasInstance())
        GameController::Instance()->OnCompleteGame();
}

void PopupRevive::OnBtnReviveClicked() {
    if (decided || offer.Busy())
        return;
    PopupKit::ClickFeedback();
    eng::Handle<PopupRevive> self(this);
    offer.Rewarded("BtnSkip_PopupRevive", [self] {
        PopupRevive* popup = self.Get();
        if (!popup || popup->decided || !popup->gameObject()->activeInHierarchy())
            return; // the offer ended meanwhile: the run is already lost
        popup->decided = true;
        PopupKit::PostChoice(PopupNames::REVIVE, "revive");
        PopupKit::CloseOwn(PopupNames::REVIVE);
        if (GameController::HasInstance())
            GameController::Instance()->OnRevive();
    });
}

void PopupRevive::OnBtnNoClicked() {
    if (decided || offer.Busy())
        return;
    PopupKit::LeaveFeedback();
    eng::Handle<PopupRevive> self(this);
    offer.Interstitial("BtnNo_PopupRevive", [self] {
        if (PopupRevive* popup = self.Get())
            popup->Lose("decline");
    });
}

void PopupRevive::OnKeyBack() {
    // Back declines: leaving the offer must not leave the run paused with a burst balloon.
    OnBtnNoClicked();
}

void PopupRevive::OnDisable() {
    QorController::OnDisable();
    // The run is not resumed here: the outcome has its own call on GameController. Just the
    // ducking from OnEnable is undone, whichever way the popup closes.
    SoundController::DuckMusic(false);
}

namespace {
const bool registered = eng::RegisterComponent<PopupRevive>("PopupRevive")
                            .Base("QorController")
                            .Field("txtCountdown", &PopupRevive::txtCountdown)
                            .Field("vfx", &PopupRevive::vfx)
                            .Field("btnRevive", &PopupRevive::btnRevive)
                            .Field("btnNo", &PopupRevive::btnNo)
                            .Done();
const bool methods =
    eng::UIMethods::Register<PopupRevive>("PopupRevive", "OnBtnReviveClicked", &PopupRevive::OnBtnReviveClicked) &&
    eng::UIMethods::Register<PopupRevive>("PopupRevive", "OnBtnNoClicked", &PopupRevive::OnBtnNoClicked);
} // namespace
