/*
 * Gives popups their common steps, from feedback and pausing to closing, event posts and
 * advertisement offers. A popup owns its ticker and its AdOffer, while CloseOwn and RunHeldByPopup
 * read the navigator's popup stack. An offer passes Busy, then Wrap, then the ads manager, whose
 * callback runs the wrapped continuation.
 */
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/_Orrin3rd/NoInternet/PanelNoInternet.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/time/IntervalTimer.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include <algorithm>
#include <array>
#include <memory>

namespace PopupKit {

namespace {
void Pulse() {
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Light);
}
} // namespace

void ClickFeedback() {
    SoundController::PlaySFX(SFX::SFXBtnClick, 1.0f, false);
    Pulse();
}

void LeaveFeedback() {
    SoundController::PlaySFX(SFX::SFXQuit, 1.0f, false);
    Pulse();
}

void StartRePause(eng::Disposable& ticker, eng::Component* owner) {
    StopRePause(ticker);
    ticker = eng::IntervalTimer::Every(kRePauseSeconds, [] {
        if (GameController::HasInstance())
            GameController::Instance()->PauseGame(true);
    });
    ticker.AddTo(owner);
}

void StopRePause(eng::Disposable& ticker) {
    if (ticker)
        ticker.Dispose();
    // Emptied so that a second stop, such as a button press followed by OnDisable, finds nothing
    // to dispose.
    ticker = {};
}

void CloseOwn(const std::string& popupName) {
    eng::Navigator* navigator = eng::Navigator::Instance();
    if (!navigator)
        return;
    const auto& stack = navigator->PopupStack();
    if (std::find(stack.begin(), stack.end(), popupName) == stack.end())
        return;
    if (stack.back() == popupName)
        navigator->Close(false, nullptr);
    else
        navigator->ClosePopup(popupName, false);
}

bool RunHeldByPopup(const std::string& except) {
    eng::Navigator* navigator = eng::Navigator::Instance();
    if (!navigator)
        return false;
    // A new popup that keeps the run paused must be added here, or closing another popup over it
    // could resume the run too early.
    static const std::array<const char*, 7> holders = {PopupNames::WIN,   PopupNames::REWARD, PopupNames::REVIVE,
                                                       PopupNames::LOSE,  PopupNames::PAUSE,  PopupNames::QUIT,
                                                       PopupNames::DISCONNECTED};
    for (const std::string& name : navigator->PopupStack()) {
        // The caller may still be on the stack while it closes, so its own name does not count.
        if (name == except)
            continue;
        if (std::find(holders.begin(), holders.end(), name) != holders.end())
            return true;
    }
    return false;
}

void ResumeUnlessHeld(const std::string& except) {
    // The offline cover lets the run go itself when the network is back.
    if (RunHeldByPopup(except) || PanelNoInternet::AnyShown())
        return;
    if (GameController::HasInstance())
        GameController::Instance()->ResumeGame();
}

void PostChoice(const std::string& popup, const std::string& choice, const nlohmann::ordered_json& extra) {
    nlohmann::ordered_json fields = {{"popup", popup}, {"choice", choice}};
    // Anything but an object is ignored; an extra field named "popup" or "choice" replaces the one
    // set above.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            fields[it.key()] = it.value();
    RunEvents::Post("popup_choice", fields);
}

void CreditCoins(const std::string& popup, int amount) {
    UserInfo& user = UserInfo::Instance();
    const std::string coin(ResourcesKey::COIN);
    user.AddResource(coin, amount);
    const int total = user.GetResource(coin);
    RunEvents::Post("coins_credited", {{"popup", popup}, {"amount", amount}, {"total", total}});
}

bool AdOffer::Busy() const {
    AdsManager* ads = AdsManager::Instance();
    // Both parts are needed: IsShowing alone may be about an offer made elsewhere, and a pending
    // offer that is not on screen does not block a new press.
    return state->pending && ads && ads->IsShowing();
}

void AdOffer::Reset() {
    state->pending = false;
    // A continuation from before the reset now holds an old serial: it can no longer clear the
    // pending flag of a newer offer, though its action still runs.
    ++state->serial;
}

std::function<void()> AdOffer::Wrap(std::function<void()> action) {
    state->pending = true;
    // If this offer takes serial 5 and another then takes 6, the callback of 5 leaves the pending
    // flag alone.
    const long long mine = ++state->serial;
    // Move the continuation out before it runs: it runs once, whatever the network calls back.
    auto once = std::make_shared<std::function<void()>>(std::move(action));
    // Copies of this function share one action through the pointer, so a second call through
    // another copy finds it empty.
    return [shared = state, mine, once] {
        if (shared->serial == mine)
            shared->pending = false;
        // A moved-from std::function has an unspecified value, so it is also set to null before
        // the action runs, which covers a call made from inside the action.
        std::function<void()> run = std::move(*once);
        *once = nullptr;
        if (run)
            run();
    };
}

bool AdOffer::Interstitial(const std::string& placement, std::function<void()> done) {
    if (Busy()) {
        eng::Log::Info("Popup: '" + placement + "' pressed while its offer is on screen; ignored");
        return false;
    }
    // Wrapped before the manager is asked, so pending is already set if the callback comes at
    // once.
    std::function<void()> action = Wrap(std::move(done));
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowInterstitial(action, placement, false);
    else
        action();
    return true;
}

bool AdOffer::Rewarded(const std::string& placement, std::function<void()> reward) {
    if (Busy()) {
        eng::Log::Info("Popup: '" + placement + "' pressed while its offer is on screen; ignored");
        return false;
    }
    std::function<void()> action = Wrap(std::move(reward));
    if (AdsManager* ads = AdsManager::Instance())
        ads->ShowRewarded(action, placement);
    else
        action();
    return true;
}

} // namespace PopupKit
