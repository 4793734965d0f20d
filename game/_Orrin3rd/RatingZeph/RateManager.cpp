/*
 * Drives a sliding rating sheet from its first preparation to its closing. Start asks for the
 * review info early, ShowPopup animates the sheet in, and a star click leads either to the
 * feedback view or to RateAndReview. The latter hands the prepared info to InAppReview, or
 * launches it here when that component is missing, and closes the sheet. `sequence1` carries both
 * the show and the hide animation and `sequence2` the feedback one, so each is killed before it is
 * rebuilt. The rated flag is stored and blocks ShowPopupWithLevelCondition, but not a direct
 * ShowPopup.
 */
#include "game/_Orrin3rd/RatingZeph/RateManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/_Popups/PopupRate.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"
#include "game/_Orrin3rd/RatingZeph/InAppReview.h"

using namespace Google::Play::Review;

namespace Zeph::Rate {

namespace {
// These keys differ from those of PanelRating, so rating in one place does not mark the other as
// rated.
constexpr const char* kIsCallShowRate = "RateManager_IsCallShowRate";
constexpr const char* kIsRated = "RateManager_IsRated";

void Post(const char* action, nlohmann::ordered_json extra = nlohmann::ordered_json::object()) {
    nlohmann::ordered_json fields = {{"action", action}};
    // Extra fields are copied in after the action, so they follow it in the ordered event; an
    // extra named "action" would replace it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        fields[it.key()] = it.value();
    RunEvents::Post("rate_sheet", fields);
}

// Stops a running sequence and leaves an empty one in its place, ready to be rebuilt by the
// caller.
void Kill(eng::Sequence& s) {
    if (s.IsActive())
        s.Kill();
    s = eng::Sequence();
}

} // namespace

// The flags are stored as integers: 0 or a missing key reads as false, any other number as true.
bool RateManager::IsCallShowRate() { return eng::KeyValueStore::Default().GetInt(kIsCallShowRate, 0) != 0; }
void RateManager::SetIsCallShowRate(bool value) { eng::KeyValueStore::Default().SetInt(kIsCallShowRate, value ? 1 : 0); }
bool RateManager::IsRated() { return eng::KeyValueStore::Default().GetInt(kIsRated, 0) != 0; }
void RateManager::SetIsRated(bool value) { eng::KeyValueStore::Default().SetInt(kIsRated, value ? 1 : 0); }

// Preparing early lets the launch start without waiting for the request. `force` is false, so a
// failure here opens no store page; the handle is kept so that LaunchReview can stop the
// preparation.
void RateManager::Start() { initRoutine = StartCoroutine(InitReview(false)); }

void RateManager::OnDestroy() {
    // The fade callbacks hold raw canvas group pointers, so the sequences must not run on past the
    // sheet's life.
    Kill(sequence1);
    Kill(sequence2);
}

eng::Routine RateManager::InitReview(bool force) {
    if (!_reviewManager)
        _reviewManager = std::make_shared<ReviewManager>();
    auto request = _reviewManager->RequestReviewFlow();
    co_await InAppReview::WaitFor(request);
    // On failure `_playReviewInfo` keeps its earlier value, which is how LaunchReview sees that
    // nothing was prepared. With `force` the store page has then already been opened.
    if (request->Error() == ReviewErrorCode::NoError)
        _playReviewInfo = request->GetResult();
    else if (force)
        DirectlyOpen();
}

void RateManager::ShowPopup() {
    // Null when the sheet is not under a PopupRate; HidePopup then has no host to notify.
    popupRateController = gameObject()->GetComponentInParent<PopupRate>();
    if (eng::GameObject* o = objSubmitGray.Get())
        o->SetActive(true);
    if (eng::GameObject* o = objSubmitGreen.Get())
        o->SetActive(false);
    for (auto& star : starsOn)
        if (eng::GameObject* o = star.Get())
            o->SetActive(false);
    showFB = false;
    if (eng::Canvas* c = canvas.Get())
        c->SetEnabled(true);
    eng::RectTransform* panel = container ? container->rectTransform() : nullptr;
    // The slide starts one panel height below its resting place, at y = -852 with the default
    // height, and ends at 0.
    if (panel)
        panel->SetAnchoredPosition({0.0f, -panelHeight});
    Kill(sequence1);
    sequence1 = eng::Sequence::Create();
    if (eng::CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
        sequence1.Append(eng::Tween::Fade(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, effectTime));
    }
    if (panel)
        sequence1.Join(eng::Tween::AnchorPosY(panel, 0.0f, effectTime).SetEase(eng::Ease::Linear));
    eng::Handle<RateManager> self(this);
    // The backdrop gets its listener only once the sheet is fully in, so a tap during the slide
    // does not close it. Both lambdas resolve the handle again, since the sheet may be gone by the
    // time either one runs.
    sequence1.OnComplete([self] {
        RateManager* me = self.Get();
        if (me && me->btnBackdrop)
            me->btnBackdrop->onClick.AddListener([self] {
                if (RateManager* m = self.Get())
                    m->HidePopup();
            });
    }).SetLink(gameObject());
    SetIsCallShowRate(true);
    Post("shown");
}

void RateManager::OnStarClick(int value) {
    if (eng::GameObject* o = objSubmitGray.Get())
        o->SetActive(false);
    if (eng::GameObject* o = objSubmitGreen.Get())
        o->SetActive(true);
    // `value` is zero-based. A click with value 2 lights indices 0 to 2, posts 3 stars and opens
    // the feedback view; only value 4 or more goes to the review.
    for (int i = 0; i < static_cast<int>(starsOn.size()); ++i)
        if (eng::GameObject* o = starsOn[i].Get())
            o->SetActive(i <= value);
    Post("stars", {{"stars", value + 1}});
    if (value < 4) {
        ShowFeedback();
    } else {
        RateAndReview();
        // This is static and writes only to the store, so it does not need the sheet that
        // RateAndReview has just closed.
        SetIsRated(true);
    }
}

void RateManager::ShowFeedback() {
    // A second low pick changes the lit stars but does not replay the transition.
    if (showFB)
        return;
    showFB = true;
    eng::GameObject* feedback = feedbackObj.Get();
    if (feedback)
        feedback->transform()->SetLocalScale({0.0f, 0.0f});
    if (eng::GameObject* t = titleObject.Get())
        t->SetActive(false);
    Kill(sequence2);
    sequence2 = eng::Sequence::Create();
    eng::RectTransform* row = starRow ? starRow->rectTransform() : nullptr;
    eng::RectTransform* top = topPoint ? topPoint->rectTransform() : nullptr;
    // The target is an anchored position, which is relative to the parent and anchors, so the row
    // and the point must share both for the row to land on the point.
    if (row && top)
        sequence2.Append(eng::Tween::AnchorPos(row, top->anchoredPosition, effectTime).SetEase(eng::Ease::Linear));
    if (feedback)
        sequence2.Join(eng::Tween::Scale(feedback->transform(), 1.0f, effectTime).SetEase(eng::Ease::Linear));
    sequence2.SetLink(gameObject());
    Post("feedback");
}

void RateManager::RateAndReview() {
    // A player who rated is not asked again: the rate popup's own counter goes past its limit (the home
    // counter would only bring the prompt back on the next home screen).
    UserInfo::Instance().SetShowRateCounter(1000);
    // The launch starts before HidePopup, which tells the host to go back and may take this
    // component with it.
    StartCoroutine(LaunchReview());
    HidePopup();
}

eng::Routine RateManager::LaunchReview() {
    // The sheet goes away with its popup at once, so the launch runs on the service object when there is one.
    if (InAppReview* review = InAppReview::Instance()) {
        // Once InAppReview takes over, the result of a preparation still running here would go
        // unused. The info handed on is then null, which makes the other side prepare its own.
        if (initRoutine.IsRunning())
            StopCoroutine(initRoutine);
        review->StartLaunch(std::move(_playReviewInfo), [] { InAppReview::OpenStoreWebPage(); });
        // The info serves one launch; a later one has to prepare again.
        _playReviewInfo = nullptr;
        co_return;
    }
    // Reached only without InAppReview: a preparation still running is replaced by one that opens
    // the store page if it fails.
    if (!_playReviewInfo) {
        if (initRoutine.IsRunning())
            StopCoroutine(initRoutine);
        co_await InitReview(true);
        // InitReview(true) has already opened the store page in this case, so there is nothing
        // left to do.
        if (!_playReviewInfo)
            co_return;
    }
    auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
    co_await InAppReview::WaitFor(launch);
    _playReviewInfo = nullptr;
    if (launch->Error() != ReviewErrorCode::NoError)
        DirectlyOpen();
}

void RateManager::HidePopup() {
    // Removed first, so another tap on the backdrop cannot start a second hide. This clears every
    // listener added to that event by code, not only the sheet's own.
    if (eng::Button* b = btnBackdrop.Get())
        b->onClick.RemoveAllListeners();
    // The show and hide animations drive the same position and alpha, so the old sequence must end
    // before the new one starts.
    Kill(sequence1);
    sequence1 = eng::Sequence::Create();
    eng::RectTransform* panel = container ? container->rectTransform() : nullptr;
    if (panel)
        sequence1.Append(eng::Tween::AnchorPosY(panel, -panelHeight, effectTime).SetEase(eng::Ease::Linear));
    if (eng::CanvasGroup* group = canvasGroup.Get())
        sequence1.Join(eng::Tween::Fade(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, effectTime));
    eng::Handle<RateManager> self(this);
    // The canvas stays enabled until the slide ends, otherwise the sheet would vanish without its
    // animation.
    sequence1.OnComplete([self] {
        if (RateManager* me = self.Get(); me && me->canvas)
            me->canvas->SetEnabled(false);
    }).SetLink(gameObject());
    Post("hidden");
    // The host is told at once, not when the animation completes.
    if (PopupRate* host = popupRateController.Get())
        host->OnKeyBack();
}

bool RateManager::LevelConditionHolds(std::int64_t curLevel, std::int64_t rateLevel, std::int64_t interval) {
    // Rejecting intervals below 1 first avoids a division by zero, and keeps a negative interval
    // from becoming a huge unsigned one.
    if (interval < 1 || curLevel < rateLevel)
        return false;
    // The distance fits in 64 unsigned bits whatever the remote value.
    const std::uint64_t distance = static_cast<std::uint64_t>(curLevel) - static_cast<std::uint64_t>(rateLevel);
    // With first level 5 and interval 3, level 11 gives distance 6 and holds, level 12 gives 7 and
    // does not. The first level itself has distance 0 and holds.
    return distance % static_cast<std::uint64_t>(interval) == 0;
}

bool RateManager::ShowPopupWithLevelCondition(int curLevel, int intervalLevelShow) {
    const RemoteConfigControl* rc = RemoteConfigControl::Instance();
    // Without remote config the rule counts from level 0, so an interval of 3 accepts levels 0, 3,
    // 6 and so on.
    const std::int64_t rateLevel = rc ? rc->GetLong(EnumRemoteVarible::level_show_rate, 0) : 0;
    if (IsRated())
        return false;
    if (intervalLevelShow < 1) {
        eng::Log::Warning("RateManager.ShowPopupWithLevelCondition: interval " + std::to_string(intervalLevelShow) +
                          " is below 1; the sheet is not shown");
        return false;
    }
    if (!LevelConditionHolds(curLevel, rateLevel, intervalLevelShow))
        return false;
    ShowPopup();
    return true;
}

void RateManager::DirectlyOpen() { InAppReview::OpenStoreWebPage(); }

namespace {
const bool registered = eng::RegisterComponent<RateManager>("Zeph.Rate.RateManager")
                            .Field("starsOn", &RateManager::starsOn)
                            .Field("starRow", &RateManager::starRow)
                            .Field("feedbackObj", &RateManager::feedbackObj)
                            .Field("titleObject", &RateManager::titleObject)
                            .Field("container", &RateManager::container)
                            .Field("topPoint", &RateManager::topPoint)
                            .Field("canvas", &RateManager::canvas)
                            .Field("canvasGroup", &RateManager::canvasGroup)
                            .Field("btnBackdrop", &RateManager::btnBackdrop)
                            .Field("objSubmitGray", &RateManager::objSubmitGray)
                            .Field("objSubmitGreen", &RateManager::objSubmitGreen)
                            .Field("effectTime", &RateManager::effectTime)
                            .Field("panelHeight", &RateManager::panelHeight)
                            .Done();
// The component name here must stay the same text as in the registration above. The constant is
// not read; its initialiser does the work.
const bool methods = eng::UIMethods::Register<RateManager>("Zeph.Rate.RateManager", "OnStarClick",
                                                           &RateManager::OnStarClick) &&
                     eng::UIMethods::Register<RateManager>("Zeph.Rate.RateManager", "HidePopup",
                                                           &RateManager::HidePopup) &&
                     eng::UIMethods::Register<RateManager>("Zeph.Rate.RateManager", "ShowFeedback",
                                                           &RateManager::ShowFeedback) &&
                     eng::UIMethods::Register<RateManager>("Zeph.Rate.RateManager", "RateAndReview",
                                                           &RateManager::RateAndReview);
} // namespace

} // namespace Zeph::Rate
