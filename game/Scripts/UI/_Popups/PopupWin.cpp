/*
 * Shows the coins and gift points won in a level and lets the player claim the coins plain or
 * multiplied. OnSet must come before OnShow: it stores the reward, writes the starting texts and
 * books the gift points, and OnShow then animates the bar from that start. The claim buttons
 * credit coins from the advertisement's callback and close the popup; back closes it without
 * coins. OnDisable then either passes the paused run on to the gift popup or resumes it.
 */
#include "game/Scripts/UI/_Popups/PopupWin.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/SkeletonGraphic.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/PopupNames.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// The clamp lets a negative zero through, since it is not less than 0; the comparison then
// replaces it.
float ClampPercent(float percent) {
    const float v = std::clamp(percent, 0.0f, 100.0f);
    return v == 0.0f ? 0.0f : v; // no "-0"
}

void SetText(const eng::Handle<eng::Label>& label, const std::string& text) {
    if (eng::Label* l = label.Get())
        l->text = text;
}

} // namespace

// Gives the shortest form that reads back as the same float: 40 gives "40%", 12.5 gives "12.5%".
std::string PopupWin::FormatProgress(float percent) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ClampPercent(percent));
    return std::string(buffer, result.ptr) + "%";
}

// Keeps one decimal, so the text holds its form while the number runs: 40 gives "40.0%".
std::string PopupWin::FormatAnimatedProgress(float percent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(ClampPercent(percent)));
    return std::string(buffer) + "%";
}

int PopupWin::GetMultiplier() const {
    return GameController::Instance()->coinMultiply;
}

bool PopupWin::GiftAvailable() const {
    return UserInfo::Instance().GetLevelReward() != nullptr;
}

void PopupWin::OnSet(const std::any& data) {
    QorController::OnSet(data);
    // Cleared first, so wrong or absent data leaves no reward from an earlier opening; the rest of
    // the code then counts 0 coins and 0 points.
    reward.reset();
    if (const auto* given = std::any_cast<LevelReward>(&data))
        reward = *given;
    else if (data.has_value())
        eng::Log::Error("PopupWin: opened with data that is not a level reward; no coins and no gift points");
    SoundController::DuckMusic(true);
    offer.Reset();
    InitUI();
}

void PopupWin::InitUI() {
    // Ends a delay or bar animation of an earlier showing, which would write over the values set
    // here.
    eng::Tween::Kill(this);
    if (eng::SkeletonGraphic* stars = animStar.Get())
        stars->gameObject()->SetActive(false);
    const int coin = reward ? reward->coin : 0;
    const float gift = reward ? reward->gift : 0.0f;
    SetText(txtNoAdsCoin, "Get " + std::to_string(coin) + " <sprite=1>");
    SetText(txtCoin, std::to_string(coin));
    SetText(txtBtnAds, "<sprite=0> x" + std::to_string(GetMultiplier()) + " Reward");

    UserInfo& user = UserInfo::Instance();
    // Read before AddGiftProcess changes it: the bar must start from the old value for OnShow to
    // fill it.
    const float before = user.GetCurGiftProcess();
    SetText(txtProcess, FormatProgress(before));
    if (eng::Image* bar = imgProcess.Get())
        bar->fillAmount = before / 100.0f;
    // The level's gift points are booked as the popup opens, whatever the player then chooses.
    user.AddGiftProcess(gift, isCanClaimReward);
    RunEvents::Post("gift_progress", {{"before", before},
                                      {"after", user.GetCurGiftProcess()},
                                      {"giftIndex", user.GetCurGiftIndex()},
                                      {"claimable", isCanClaimReward}});
}

void PopupWin::OnShow() {
    QorController::OnShow();
    PopupKit::StartRePause(disposable, this);
    if (eng::SkeletonGraphic* stars = animStar.Get()) {
        stars->gameObject()->SetActive(true);
        stars->animationState.SetAnimation(0, "1", false);
    }
    const float gift = reward ? reward->gift : 0.0f;
    eng::Handle<PopupWin> self(this);
    // Both the delay and the animation it starts have this popup as target, so one Kill(this) ends
    // either. The callbacks reach the popup through the handle and stop if it is gone.
    eng::Tween::DelayedCall(
        0.5f,
        [self, gift] {
            PopupWin* popup = self.Get();
            eng::Image* bar = popup ? popup->imgProcess.Get() : nullptr;
            if (!bar)
                return;
            // The fill is a fraction and the points are percent: from 40% with 25 points it runs
            // from 0.40 to 0.65. From 90% it aims at 1.15; text and bar are both clamped, so they
            // stop at full.
            const float from = bar->fillAmount;
            eng::Tween::Value(from, from + gift / 100.0f, 0.5f,
                              [self](float v) {
                                  PopupWin* p = self.Get();
                                  if (!p)
                                      return;
                                  SetText(p->txtProcess, FormatAnimatedProgress(v * 100.0f));
                                  if (eng::Image* b = p->imgProcess.Get())
                                      b->fillAmount = std::clamp(v, 0.0f, 1.0f);
                              })
                .SetUpdate(true)
                .SetTarget(popup);
        },
        true)
        .SetTarget(this);
}

void PopupWin::OnBtnAdsClicked() {
    if (offer.Busy())
        return;
    PopupKit::ClickFeedback();
    // Worked out at the tap and captured by value, so the payout does not depend on the popup
    // still being there: 50 coins with a multiplier of 3 pay 150.
    const int amount = (reward ? reward->coin : 0) * GetMultiplier();
    offer.Rewarded("BtnClaim_PopupWin", [amount] {
        PopupKit::PostChoice(PopupNames::WIN, "claim_multiplied", {{"coins", amount}});
        PopupKit::CreditCoins(PopupNames::WIN, amount);
        PopupKit::CloseOwn(PopupNames::WIN);
    });
}

void PopupWin::OnBtnNoClicked() {
    if (offer.Busy())
        return;
    PopupKit::ClickFeedback();
    const int amount = reward ? reward->coin : 0;
    offer.Interstitial("BtnNo_PopupWin", [amount] {
        PopupKit::PostChoice(PopupNames::WIN, "claim_plain", {{"coins", amount}});
        PopupKit::CreditCoins(PopupNames::WIN, amount);
        PopupKit::CloseOwn(PopupNames::WIN);
    });
}

void PopupWin::OnKeyBack() {
    if (offer.Busy())
        return; // the advertisement on screen takes the back key
    // Back pays no coins, but the gift points stay booked, as InitUI has already added them.
    PopupKit::PostChoice(PopupNames::WIN, "back", {{"coins", 0}});
    QorController::OnKeyBack();
}

void PopupWin::OnDisable() {
    QorController::OnDisable();
    eng::Tween::Kill(this);
    PopupKit::StopRePause(disposable);
    // A full bar alone is not enough: the gift list may be used up, and then the run is resumed
    // here.
    if (isCanClaimReward && GiftAvailable()) {
        // The gift popup keeps the run paused and the music ducked, and gives both back when it closes.
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenPopup(PopupNames::REWARD);
        return;
    }
    if (isCanClaimReward)
        eng::Log::Info("PopupWin: the gift bar is full but every gift balloon has been given; no gift popup");
    SoundController::DuckMusic(false);
    PopupKit::ResumeUnlessHeld(PopupNames::WIN);
}

namespace {
const bool registered = eng::RegisterComponent<PopupWin>("PopupWin")
                            .Base("QorController")
                            .Field("txtNoAdsCoin", &PopupWin::txtNoAdsCoin)
                            .Field("txtCoin", &PopupWin::txtCoin)
                            .Field("txtBtnAds", &PopupWin::txtBtnAds)
                            .Field("txtProcess", &PopupWin::txtProcess)
                            .Field("imgProcess", &PopupWin::imgProcess)
                            .Field("animStar", &PopupWin::animStar)
                            .Done();
const bool methods =
    eng::UIMethods::Register<PopupWin>("PopupWin", "OnBtnAdsClicked", &PopupWin::OnBtnAdsClicked) &&
    eng::UIMethods::Register<PopupWin>("PopupWin", "OnBtnNoClicked", &PopupWin::OnBtnNoClicked);
} // namespace
