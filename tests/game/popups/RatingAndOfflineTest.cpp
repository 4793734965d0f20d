// The rate popup with its rating sheet and the store review, the two-step rating panel, and the offline
// cover over a run.

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingSystemIntents.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/QorController.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"
#include "game/_Orrin3rd/Firebase/RemoteVariableInfo.h"
#include "game/_Orrin3rd/NoInternet/PanelNoInternet.h"
#include "game/_Orrin3rd/RatingZeph/InAppReview.h"
#include "game/_Orrin3rd/RatingZeph/PanelRating.h"
#include "game/_Orrin3rd/RatingZeph/RateManager.h"
#include "game/_Orrin3rd/Sdk/PlayReview.h"
#include "tests/game/popups/PopupFixture.h"

#include <limits>

using namespace popups;
using Zeph::Rate::RateManager;
namespace Review = Google::Play::Review;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.orrin.balloonguard";

class RatingTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        Review::ResetStandIn();
        RateManager::SetIsRated(false);
        PanelRating::SetIsRated(false);
        auto opener = std::make_unique<eng::RecordingUrlOpener>();
        urls = opener.get();
        eng::Platform::SetUrlOpener(std::move(opener));
        // The service object's review component, as the game has it.
        eng::GameObject* services = eng::GameObject::Create("Services");
        // The review runs on after the popup has closed, so its object must not go with a scene.
        services->MarkSurvivesSceneChanges();
        services->AddComponent<InAppReview>();
    }
    void TearDown() override {
        Review::ResetStandIn();
        RateManager::SetIsRated(false);
        PanelRating::SetIsRated(false);
        PopupTest::TearDown();
    }
    // Looks the sheet up afresh on each call, because each opening brings a new one; null when the
    // popup cannot be found.
    RateManager* Sheet() const {
        eng::GameObject* popup = h->Find(PopupNames::RATE);
        return popup ? popup->GetComponentInChildren<RateManager>() : nullptr;
    }
    /// Lit stars of the sheet, as 0/1 per star.
    std::string Lit() const {
        // Needs the rate popup open, as the sheet is used without a null check. Two lit stars of
        // five read "11000".
        std::string out;
        for (auto& star : Sheet()->starsOn)
            out += star->activeSelf() ? '1' : '0';
        return out;
    }
    eng::RecordingUrlOpener* urls = nullptr;
};

// Needs no harness, since the rule is a static function of three numbers. It holds when the level
// is at or above the first one and their distance is a multiple of a positive interval: 11 - 5 = 6
// passes for 3, 6 - 5 = 1 does not.
TEST(RatingCondition, TheIntervalRuleHoldsForEveryRemoteValue) {
    struct Case {
        std::int64_t level, rateLevel, interval;
        bool shows;
    };
    // From this value the distance to level 0 is 2^63, which does not fit a signed 64-bit integer.
    // It is even, so interval 2 holds at level 0 and fails at level 1.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {5, 5, 3, true},      {8, 5, 3, true},  {11, 5, 3, true}, {6, 5, 3, false},
        {2, 5, 3, false},     // below the first level: not let through by a negative remainder
        {5, 5, 0, false},     // no division by zero
        {8, 5, -3, false},    {2, -4, 3, true}, // a negative remote level
        {0, kMin, 2, true},   {1, kMin, 2, false}, // the distance does not overflow
        {7, 7, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.rateLevel) + " " + std::to_string(c.interval));
        EXPECT_EQ(RateManager::LevelConditionHolds(c.level, c.rateLevel, c.interval), c.shows);
    }
}

TEST_F(RatingTest, ShowRateOpensOnTheThirdHomeShowUntilShownThriceOrRated) {
    struct Case {
        int home, shown;
        bool rated, opens;
    };
    // The first case sits just inside each limit: third home show, two earlier openings, not
    // rated. Each of the others breaks one of these conditions and must leave the popup closed.
    const Case cases[] = {{3, 2, false, true}, {3, 3, false, false}, {2, 0, false, false}, {3, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.home) + "/" + std::to_string(c.shown) + (c.rated ? " rated" : ""));
        UserInfo& user = UserInfo::Instance();
        user.SetShowHomeNumber(c.home);
        user.SetShowRateCounter(c.shown);
        RateManager::SetIsRated(c.rated);
        GlobalFunction::Instance()->ShowRate();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(h->TopScene() == PopupNames::RATE, c.opens);
        // An opening sets the home counter back to 0, so the next one needs three more home shows;
        // a refusal leaves the counter as it was.
        EXPECT_EQ(user.GetShowHomeNumber(), c.opens ? 0 : c.home);
        if (c.opens) {
            EXPECT_EQ(user.GetShowRateCounter(), c.shown + 1);
            h->PressBack();
            ASSERT_TRUE(Idle());
        }
        EXPECT_TRUE(Stack().empty());
    }
}

// Three openings in a row must count 1, 2, 3 and start with dark stars and no feedback. The popup
// is opened through the navigator, so the counting belongs to the opening itself and not to
// ShowRate().
TEST_F(RatingTest, EachOpeningCountsAndShowsAFreshSheet) {
    UserInfo::Instance().SetShowRateCounter(0);
    RateManager* previous = nullptr;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(Open(PopupNames::RATE));
        EXPECT_EQ(UserInfo::Instance().GetShowRateCounter(), i);
        RateManager* sheet = Sheet();
        ASSERT_NE(sheet, nullptr);
        // The earlier sheet's address is compared but not followed, since that sheet may be gone
        // by now.
        EXPECT_NE(sheet, previous);
        EXPECT_EQ(Lit(), "00000");
        EXPECT_FALSE(sheet->showFB);
        EXPECT_TRUE(RateManager::IsCallShowRate());
        previous = sheet;
        h->PressBack();
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(Stack().empty());
    }
}

// Picks two stars and then three. The stars follow the second pick, while the change to feedback
// happens on the first one alone, so a single feedback event is recorded.
TEST_F(RatingTest, OneToFourStarsTurnTheSheetIntoFeedbackOnce) {
    ASSERT_TRUE(Open(PopupNames::RATE));
    RateManager* sheet = Sheet();
    eng::GameObject* feedback = sheet->feedbackObj.Get();
    ASSERT_TRUE(Tap("PopupRate/Star2"));
    EXPECT_EQ(Lit(), "11000");
    EXPECT_TRUE(sheet->showFB);
    EXPECT_FALSE(sheet->titleObject->activeSelf());
    ASSERT_TRUE(Tap("PopupRate/Star3"));
    EXPECT_EQ(Lit(), "11100") << "the stars follow the last pick";
    // Lets the change to feedback finish: the form has grown to full scale and the star row has
    // moved up to the height of topPoint.
    Wait(0.3f);
    EXPECT_FLOAT_EQ(feedback->transform()->localScale().x, 1.0f);
    EXPECT_EQ(sheet->starRow->rectTransform()->anchoredPosition.y, sheet->topPoint->rectTransform()->anchoredPosition.y);
    EXPECT_FALSE(RateManager::IsRated());
    EXPECT_EQ(Stack(), (Lines{PopupNames::RATE})) << "feedback keeps the sheet";
    std::size_t feedbacks = 0;
    for (const popups::Event& e : Named("rate_sheet"))
        feedbacks += e.fields["action"] == "feedback";
    EXPECT_EQ(feedbacks, 1u);
    ASSERT_TRUE(Tap("PopupRate/SubmitGreen"));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty());
    // A low rating ends with the submit button and must not lead to the store page.
    EXPECT_TRUE(urls->opened.empty());
}

TEST_F(RatingTest, FiveStarsReviewOnTheServiceObjectAfterThePopupHasClosed) {
    Review::CurrentScript().dialogSeconds = 1.0f;
    UserInfo::Instance().SetShowRateCounter(0);
    ASSERT_TRUE(Open(PopupNames::RATE));
    h->Step(3); // the preparation is done
    ASSERT_TRUE(Tap("PopupRate/Star5"));
    EXPECT_TRUE(RateManager::IsRated());
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty()) << "the popup closes at once";
    // At 0.3 seconds the one-second dialog is still up; after another 1.2 it must be gone.
    Wait(0.3f);
    EXPECT_EQ(Review::Record(), (Lines{"request:NoError", "launch:NoError"}));
    EXPECT_NE(h->Find("StoreReviewDialog"), nullptr) << "the review goes on after the popup closed";
    Wait(1.2f);
    EXPECT_EQ(h->Find("StoreReviewDialog"), nullptr);
    EXPECT_TRUE(urls->opened.empty());
    // Rated: never asked again.
    UserInfo::Instance().SetShowHomeNumber(3);
    GlobalFunction::Instance()->ShowRate();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty());
}

// Each case lets the review fail at another point and expects the store page once. A failed launch
// follows one good request; a failed request appears twice, from the preparation and from the
// repeat at the launch.
TEST_F(RatingTest, AReviewThatCannotRunOpensTheStorePageOnce) {
    struct Case {
        Review::Outcome request, launch;
        Lines record;
    };
    const Case cases[] = {
        {Review::Outcome::Success, Review::Outcome::Failure, {"request:NoError", "launch:ErrorLaunchingFlow"}},
        {Review::Outcome::NotSupported, Review::Outcome::Success, {"request:PlayStoreNotFound", "request:PlayStoreNotFound"}},
        {Review::Outcome::Failure, Review::Outcome::Success, {"request:ErrorRequestingFlow", "request:ErrorRequestingFlow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.back());
        // Clears the script and the record of the case before. The new outcomes must be set before
        // the popup opens, because the first request is made during the opening.
        Review::ResetStandIn();
        Review::CurrentScript().request = c.request;
        Review::CurrentScript().launch = c.launch;
        urls->opened.clear();
        // Opened through the navigator because the first case leaves the rated flag set, and
        // ShowRate() would then refuse the later ones.
        ASSERT_TRUE(Open(PopupNames::RATE));
        h->Step(3);
        ASSERT_TRUE(Tap("PopupRate/Star5"));
        Wait(0.3f);
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(Review::Record(), c.record) << "a failed preparation is asked again, forced, at the launch";
        EXPECT_EQ(urls->opened, (Lines{kStorePage}));
    }
}

// Presses the backdrop once two frames into the show animation and once after it. The early press
// must be dropped and not kept for later, which is why the stack is checked after the navigator
// has come to rest.
TEST_F(RatingTest, TheBackdropClosesOnlyAfterTheShowAnimation) {
    h->navigator()->OpenPopup(PopupNames::RATE);
    h->Step(2);
    RateManager* sheet = Sheet();
    ASSERT_NE(sheet, nullptr);
    // Calls the button's handler directly, so the result depends on the sheet's own check and not
    // on whether a touch gets through.
    sheet->btnBackdrop->onClick.Invoke();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Lines{PopupNames::RATE})) << "still sliding in";
    Wait(0.3f);
    ASSERT_TRUE(Tap("PopupRate/Backdrop"));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(RateManager::IsRated());
}

// Puts the two-step panel straight into the scene, without the navigator, so the tests call its
// methods instead of tapping paths.
class PanelRatingTest : public RatingTest {
protected:
    void SetUp() override {
        RatingTest::SetUp();
        auto prefab = eng::Assets::LoadSync<eng::Prefab>("PanelRating");
        ASSERT_TRUE(prefab);
        panel = prefab->Instantiate()->GetComponent<PanelRating>();
        ASSERT_NE(panel, nullptr);
        panel->Show();
    }
    // Hides the sheet's Lit() of the base class: here a star counts as lit when its image carries
    // the panel's gold sprite.
    std::string Lit() const {
        std::string out;
        for (auto& b : panel->_btnArray)
            out += b->GetComponent<eng::Image>()->sprite == panel->_goldStar ? '1' : '0';
        return out;
    }
    PanelRating* panel = nullptr;
};

// Stars are counted from 0, so pick 2 means three stars. After 0.15 seconds two are lit and the
// rate button is still locked; 0.2 seconds later the third is lit and the button is free.
TEST_F(PanelRatingTest, StarsLightOneByOneAndTheLastPickWins) {
    EXPECT_FALSE(panel->_btnRate->interactable);
    panel->OnChooseStar(2);
    Wait(0.15f);
    EXPECT_EQ(Lit(), "11000");
    EXPECT_FALSE(panel->_btnRate->interactable);
    Wait(0.2f);
    EXPECT_EQ(Lit(), "11100");
    EXPECT_TRUE(panel->_btnRate->interactable);
    // A slower pick still lighting must not light stars over a later, lower one.
    panel->OnChooseStar(4);
    Wait(0.15f);
    panel->OnChooseStar(0);
    // A five-star pick is rated within 0.55 seconds in the test below, so this wait would show any
    // star or review that the cancelled pick still brought.
    Wait(0.6f);
    EXPECT_EQ(Lit(), "10000");
    EXPECT_TRUE(Review::Record().empty()) << "the cancelled five-star pick starts no review";
    EXPECT_FALSE(PanelRating::IsRated());
}

// A low rating moves the panel from its first step to the second. Show() then makes it ready for
// the five-star pick, which must set the rated flag while the panel is still visible and hide it
// later.
TEST_F(PanelRatingTest, TwoStepsFiveStarsReviewFewerShowFeedback) {
    panel->RateForUs(1);
    Wait(0.05f);
    EXPECT_FALSE(panel->_step1->activeSelf());
    EXPECT_TRUE(panel->_step2->activeSelf());
    panel->Show();
    panel->OnChooseStar(4);
    Wait(0.55f);
    EXPECT_TRUE(PanelRating::IsRated());
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    Wait(1.0f);
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden 0.9 s after the review started";
    EXPECT_EQ(Review::Record().front(), "request:NoError");
    // Once rated, the condition never shows it again.
    EXPECT_FALSE(panel->ShowIfSatisfiedCondition(true));
    EXPECT_TRUE(PanelRating::IsCallShowRate());
}

// Adds the offline cover, the remote switch that allows it and a recorder for the system settings.
// Going offline is done through the platform's override, so no test depends on a real network.
class OfflineTest : public RatingTest {
protected:
    void SetUp() override {
        RatingTest::SetUp();
        eng::GameObject* services = h->Find("Services");
        ASSERT_NE(services, nullptr);
        // The table is assigned while the object is inactive, so it is in place by the time the
        // component becomes active.
        services->SetActive(false);
        auto* rc = services->AddComponent<RemoteConfigControl>();
        rc->_remoteVariableInfoSO = RemoteVariableInfoSO::FromJson(
            nlohmann::ordered_json::parse(
                std::string(R"({"remoteVariableInfos": [{"Type": "offline_play_on_off", "TypeVariable": "BooleanValue",
                    "DefaultValueBoolean": )") + (SwitchOn() ? "true" : "false") + "}]}"),
            "test table");
        services->SetActive(true);
        auto intents = std::make_unique<eng::RecordingSystemIntents>();
        wifi = intents.get();
        eng::Platform::SetSystemIntents(std::move(intents));
        auto prefab = eng::Assets::LoadSync<eng::Prefab>("PanelNoInternet");
        ASSERT_TRUE(prefab);
        eng::GameObject* made = prefab->Instantiate();
        made->MarkSurvivesSceneChanges();
        panel = made->GetComponent<PanelNoInternet>();
        ads->enabledAds = true;
    }
    void TearDown() override {
        // The override belongs to the platform and not to the fixture, so it is taken back before
        // the rest is torn down.
        eng::Platform::SetOfflineOverride(false);
        RatingTest::TearDown();
    }
    virtual bool SwitchOn() const { return true; }
    PanelNoInternet* panel = nullptr;
    eng::RecordingSystemIntents* wifi = nullptr;
};

// Runs the same set-up with the remote value false; nothing else differs.
class OfflineSwitchOffTest : public OfflineTest {
protected:
    bool SwitchOn() const override { return false; }
};

// Goes offline and back online twice with the mrec showing at the start. The cover hides it and
// pauses the run; after reconnecting the run resumes both times, but the mrec returns only when
// the top controller asks for it.
TEST_F(OfflineTest, CoversARunPausedAndRestoresTheMrecOnlyWhereTheTopSceneWantsIt) {
    struct Case {
        bool topWantsMrec;
        bool restored;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.topWantsMrec ? "top wants the mrec" : "top does not");
        game->ResumeGame();
        ads->ShowMRec();
        ASSERT_TRUE(ads->IsMrecShow());
        eng::Platform::SetOfflineOverride(true);
        h->Step(2);
        ASSERT_TRUE(panel->_isShow);
        EXPECT_TRUE(panel->_content->activeSelf());
        EXPECT_FALSE(ads->IsMrecShow());
        EXPECT_TRUE(Paused()) << "the balloon cannot burst behind the cover";
        ASSERT_TRUE(Tap("PanelNoInternet/btnOk"));
        EXPECT_EQ(wifi->opened.back(), "wifi");
        EXPECT_TRUE(panel->_isShow) << "the button leaves the cover up";
        auto* top = dynamic_cast<QorController*>(h->navigator()->TopController());
        ASSERT_NE(top, nullptr);
        // Set while the cover is up, so the wish must be read at the reconnect and not remembered
        // from the moment the cover appeared.
        top->ShowMRec = c.topWantsMrec;
        ads->ClearCalls();
        eng::Platform::SetOfflineOverride(false);
        h->Step(2);
        EXPECT_FALSE(panel->_isShow);
        EXPECT_FALSE(panel->_content->activeSelf());
        EXPECT_EQ(ads->IsMrecShow(), c.restored);
        EXPECT_FALSE(Paused());
        top->ShowMRec = false;
    }
}

// Without a popup the reconnect resumes the run, as the test above shows. Here the pause popup
// lies under the cover, so the run must stay stopped, also half a second later.
TEST_F(OfflineTest, APopupHoldingTheRunKeepsItPausedAfterReconnect) {
    ASSERT_TRUE(Open(PopupNames::PAUSE));
    eng::Platform::SetOfflineOverride(true);
    h->Step(2);
    ASSERT_TRUE(panel->_isShow);
    eng::Platform::SetOfflineOverride(false);
    h->Step(2);
    EXPECT_FALSE(panel->_isShow);
    Wait(0.5f);
    EXPECT_TRUE(Paused()) << "the pause popup still holds the run";
}

// With the switch on, two frames are enough for the cover to appear, so a full second offline
// without cover or pause shows that the remote value is obeyed.
TEST_F(OfflineSwitchOffTest, TheSwitchOffKeepsTheCoverAway) {
    eng::Platform::SetOfflineOverride(true);
    Wait(1.0f);
    EXPECT_FALSE(panel->_isShow);
    EXPECT_FALSE(Paused());
}

} // namespace
