/*
 * Runs a rating panel whose buttons, wired in Awake, feed two coroutines. A star pick stores its
 * zero-based index, and StarAnimation lights the row and then unlocks the rate button. Rate sends
 * the fifth star to the store review on InAppReview and lower picks to the second step. Two stored
 * flags outlive the panel: one records that a show was asked for, the other stops
 * ShowIfSatisfiedCondition from showing it again. Star values are zero-based in the code and
 * one-based in the posted events.
 */
#include "game/_Orrin3rd/RatingZeph/PanelRating.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"
#include "game/_Orrin3rd/RatingZeph/InAppReview.h"

namespace {
constexpr const char* kIsCallShowRate = "PanelRating_IsCallShowRate";
constexpr const char* kIsRated = "PanelRating_IsRated";

// A negative `stars` leaves the field out, so events without a rating carry only their action.
void Post(const char* action, int stars = -1) {
    nlohmann::ordered_json fields = {{"action", action}};
    if (stars >= 0)
        fields["stars"] = stars;
    RunEvents::Post("rating_panel", fields);
}
} // namespace

bool PanelRating::IsCallShowRate() { return eng::KeyValueStore::Default().GetBool(kIsCallShowRate, false); }
void PanelRating::SetIsCallShowRate(bool value) { eng::KeyValueStore::Default().SetBool(kIsCallShowRate, value); }
bool PanelRating::IsRated() { return eng::KeyValueStore::Default().GetBool(kIsRated, false); }
void PanelRating::SetIsRated(bool value) { eng::KeyValueStore::Default().SetBool(kIsRated, value); }

void PanelRating::Awake() {
    eng::Handle<PanelRating> self(this);
    // A button that is not assigned is skipped, so a template may leave some of them out.
    auto bind = [](eng::Handle<eng::Button>& button, std::function<void()> fn) {
        if (eng::Button* b = button.Get())
            b->onClick.AddListener(std::move(fn));
    };
    // `i` is captured by value, which gives each button its own index, and the handle is resolved
    // at click time because the listener may outlive the panel.
    for (int i = 0; i < static_cast<int>(_btnArray.size()); ++i)
        bind(_btnArray[i], [self, i] {
            if (PanelRating* p = self.Get())
                p->OnChooseStar(i);
        });
    bind(_btnRate, [self] {
        if (PanelRating* p = self.Get()) {
            p->StartRate(p->_rateCount);
            SetIsRated(true);
        }
    });
    bind(_btnLater, [self] {
        if (PanelRating* p = self.Get()) {
            Post("later");
            p->Hide();
        }
    });
    // One listener body serves three buttons; the address of the handle decides which action name
    // is posted. All three mark the player as rated, while "later" does not, so only "later"
    // leaves the question open.
    for (auto* button : {&_btnNever, &_btnNoThanks, &_btnGiveFeedback}) {
        const char* action = button == &_btnNever ? "never" : button == &_btnNoThanks ? "no_thanks" : "give_feedback";
        bind(*button, [self, action] {
            if (PanelRating* p = self.Get()) {
                Post(action);
                SetIsRated(true);
                p->Hide();
            }
        });
    }
}

bool PanelRating::ShowIfSatisfiedCondition(int level, bool isShowImmediate) {
    const RemoteConfigControl* rc = RemoteConfigControl::Instance();
    // Without remote config the first level is 0, so no level from 0 up is held back.
    const std::int64_t rateLevel = rc ? rc->GetLong(EnumRemoteVarible::level_show_rate, 0) : 0;
    if (static_cast<std::int64_t>(level) < rateLevel)
        return false;
    return ShowIfSatisfiedCondition(isShowImmediate);
}

bool PanelRating::ShowIfSatisfiedCondition(bool isShowImmediate) {
    // Set before the rated check, so the flag records the request even when the panel stays away.
    SetIsCallShowRate(true);
    if (IsRated())
        return false;
    if (isShowImmediate)
        Show();
    // True means the conditions hold, not that the panel is visible: with `isShowImmediate` false
    // the caller still has to call Show.
    return true;
}

void PanelRating::SetStar(int index, bool lit) {
    // Out-of-range indices are ignored, which lets StarAnimation count up to a pick larger than
    // the button array.
    if (index < 0 || index >= static_cast<int>(_btnArray.size()))
        return;
    if (eng::Button* b = _btnArray[index].Get())
        if (auto* image = b->GetComponent<eng::Image>())
            image->sprite = lit ? _goldStar : _silverStar;
}

void PanelRating::Show() {
    gameObject()->SetActive(true);
    for (int i = 0; i < static_cast<int>(_btnArray.size()); ++i)
        SetStar(i, false);
    // The button stays off until a pick has finished animating, so the `_rateCount` of an earlier
    // showing cannot be submitted.
    if (eng::Button* b = _btnRate.Get())
        b->interactable = false;
    if (eng::GameObject* s = _step1.Get())
        s->SetActive(true);
    if (eng::GameObject* s = _step2.Get())
        s->SetActive(false);
    Post("shown");
}

void PanelRating::Hide() {
    // Without this stop, a five-star pick still being animated could go on to start the review
    // after the panel has closed.
    if (starRoutine.IsRunning())
        StopCoroutine(starRoutine);
    Post("hidden");
    gameObject()->SetActive(false);
}

void PanelRating::OnChooseStar(int star) {
    _rateCount = star;
    Post("stars", star + 1);
    StartStarAnimation();
}

void PanelRating::RateForUs(int rateCount) {
    _rateCount = rateCount;
    StartRate(rateCount);
}

void PanelRating::StartStarAnimation() {
    // One animation at a time: an earlier, slower pick must not light stars over this one.
    if (starRoutine.IsRunning())
        StopCoroutine(starRoutine);
    starRoutine = StartCoroutine(StarAnimation());
}

void PanelRating::StartRate(int rateCount) {
    // A newer rating replaces a running one, so two delayed Hide calls do not overlap.
    if (rateRoutine.IsRunning())
        StopCoroutine(rateRoutine);
    rateRoutine = StartCoroutine(Rate(rateCount));
}

eng::Routine PanelRating::StarAnimation() {
    for (int i = 0; i < static_cast<int>(_btnArray.size()); ++i)
        SetStar(i, false);
    // A local copy, so a later change of `_rateCount` does not move the end of this loop.
    const int picked = _rateCount;
    for (int i = 0; i <= picked; ++i) {
        SetStar(i, true);
        // The wait follows each star: a pick of index 4 lights five stars and unlocks the button
        // after about 0.5 seconds.
        co_await eng::WaitForSeconds{0.1f};
    }
    if (eng::Button* b = _btnRate.Get())
        b->interactable = true;
    if (_isForceRateWhenSelect5Star && picked == 4) {
        StartRate(4);
        SetIsRated(true);
    }
}

eng::Routine PanelRating::Rate(int rateCount) {
    Post("rate", rateCount + 1);
    // Only index 4, the fifth star, passes in a row of five; index 3 goes to the feedback step.
    if (rateCount > 3) {
        InAppReview* review = InAppReview::Instance();
        if (!review) {
            eng::Log::Error("PanelRating: no InAppReview on the service object; the review cannot start");
            co_return;
        }
        review->StartRequestReview();
        // For index 4 the wait is 0.5 + 4 * 0.1 = 0.9 seconds. The review runs on the other
        // component, so hiding this panel does not end it.
        co_await eng::WaitForSeconds{0.5f + static_cast<float>(rateCount) * 0.1f};
        Hide();
    } else {
        if (eng::GameObject* s = _step1.Get())
            s->SetActive(false);
        if (eng::GameObject* s = _step2.Get())
            s->SetActive(true);
        Post("feedback");
    }
}

namespace {
const bool registered = eng::RegisterComponent<PanelRating>("PanelRating")
                            .Field("_isForceRateWhenSelect5Star", &PanelRating::_isForceRateWhenSelect5Star)
                            .Field("_step1", &PanelRating::_step1)
                            .Field("_step2", &PanelRating::_step2)
                            .Field("_btnArray", &PanelRating::_btnArray)
                            .Field("_goldStar", &PanelRating::_goldStar)
                            .Field("_silverStar", &PanelRating::_silverStar)
                            .Field("_btnRate", &PanelRating::_btnRate)
                            .Field("_btnLater", &PanelRating::_btnLater)
                            .Field("_btnNever", &PanelRating::_btnNever)
                            .Field("_btnNoThanks", &PanelRating::_btnNoThanks)
                            .Field("_btnGiveFeedback", &PanelRating::_btnGiveFeedback)
                            .Done();
// The && chain stops at the first registration that returns false, and the ones after it are then
// not attempted.
const bool methods = eng::UIMethods::Register<PanelRating>("PanelRating", "OnChooseStar", &PanelRating::OnChooseStar) &&
                     eng::UIMethods::Register<PanelRating>("PanelRating", "RateForUs", &PanelRating::RateForUs) &&
                     eng::UIMethods::Register<PanelRating>("PanelRating", "Show", &PanelRating::Show) &&
                     eng::UIMethods::Register<PanelRating>("PanelRating", "Hide", &PanelRating::Hide);
} // namespace
