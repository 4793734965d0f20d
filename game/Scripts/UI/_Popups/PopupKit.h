#pragma once

#include "engine/core/Handle.h"
#include "engine/time/Disposable.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace eng {
class Component;
}

/// What every popup of a run shares: button feedback, the re-pause ticker, leaving the popup it belongs to,
/// one advertisement offer at a time, and the headless event log of its choices.
namespace PopupKit {

/// The click of a button: the click sound, then a light pulse (when vibration is on).
void ClickFeedback();
/// The same with the leave sound, for buttons that decline or leave.
void LeaveFeedback();

/// Seconds of game time between two ticks of the re-pause ticker.
constexpr float kRePauseSeconds = 0.25f;
/// Disposes the ticker of a previous opening, then starts a new one that pauses the run (with the popup
/// flag) every 0.25 s of game time. Ticks come only after something set the time scale back to 1.
void StartRePause(eng::Disposable& ticker, eng::Component* owner);
/// Disposes the ticker when it holds one.
void StopRePause(eng::Disposable& ticker);

/// Closes the named popup: through the navigator's ordinary close when it is the top popup, else by name,
/// so a popup that came on top meanwhile (the no-internet popup over an advertisement) stays open. Nothing
/// happens when the popup is not open.
void CloseOwn(const std::string& popupName);

/// Whether a popup other than `except` that keeps the run paused (win, gift, revive, lose, pause, quit,
/// no-internet) is on the navigator's stack.
bool RunHeldByPopup(const std::string& except);
/// Resumes the run unless another popup holds it (that one lets it go when it closes).
void ResumeUnlessHeld(const std::string& except);

/// Posts a player's choice in a popup on the event log: {"popup", "choice", extra fields}.
void PostChoice(const std::string& popup, const std::string& choice,
                const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());
/// Credits coins through the profile and posts "coins_credited" {"popup", "amount", "total"}.
void CreditCoins(const std::string& popup, int amount);

/// One advertisement offer per popup at a time: while an offer asked for by the popup is on screen, its
/// buttons are inert, so a second press cannot run a second continuation or reward.
class AdOffer {
public:
    /// An offer of this popup is on screen and its continuation has not run.
    bool Busy() const;
    /// Offers an interstitial; `done` runs once when the offer is over. False (nothing asked) while busy.
    bool Interstitial(const std::string& placement, std::function<void()> done);
    /// Offers a rewarded advertisement; `reward` runs once if the reward is earned. False while busy.
    bool Rewarded(const std::string& placement, std::function<void()> reward);
    /// Forgets the offer (a new opening of the popup).
    void Reset();

private:
    struct State {
        bool pending = false;
        long long serial = 0;
    };
    /// Shared with the continuations, which may outlive the popup.
    std::shared_ptr<State> state = std::make_shared<State>();
    std::function<void()> Wrap(std::function<void()> action);
};

} // namespace PopupKit
