// The advertisement subsystem on its stand-in networks, with the frame clock: continuations, gates,
// capping, load retries, rewarded, the fallback panel, banners, app-open and consent.

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"
#include "engine/time/Timers.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/_Orrin3rd/Ads/AdmobAOAManager.h"
#include "game/_Orrin3rd/Ads/AdmobManager.h"
#include "game/_Orrin3rd/Ads/AdsClock.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Ads/AdsOverlay.h"
#include "game/_Orrin3rd/Ads/Native/NativeAdsUI.h"
#include "engine/ui/Label.h"
#include "game/_Orrin3rd/Ads/Privacy/GoogleMobileAdsController.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

using namespace eng;
using Orrin::GoogleMobileAds::GoogleMobileAdsConsentController;
using Orrin::GoogleMobileAds::GoogleMobileAdsController;

namespace {

/// One frame is 1/65 s of both clocks.
constexpr int kSecond = 65;

// Runs the advertisement facade against simulated networks whose answers arrive as frames are
// stepped. SetUp makes loads immediate, keeps an advertisement up for 10 frames, gives the profile
// enough passed levels for interstitials and puts the three managers on one object; StartNetworks
// then brings in the first loads. Tests request advertisements, step the harness and compare
// AdNetworks::Screen and the call counts with the managers' own state. Much of that state is
// static, so TearDown puts it back. Several tests call TearDown and SetUp themselves between table
// rows, so the pair must stay repeatable on one fixture object.
class AdsTest : public testing::Test {
public:
    void SetUp() override {
        AdNetworks::Reset();
        AdNetworks::Settings s;
        s.max.latencySeconds = s.google.latencySeconds = 0;
        // Ten frames on screen plus the 0.5 s until the reload come to about 43 frames, so a test
        // that steps kSecond (65) finds the advertisement closed and the next one loaded.
        s.max.showFrames = s.google.showFrames = 10;
        s.max.autoClose = s.google.autoClose = true;
        s.googleInitSeconds = 0;
        AdNetworks::SetSettings(s);
        bgtest::HarnessOptions o;
        o.render = false;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        Sdk::AttachToEngine(h->engine(), true);
        GameData profile;
        // Three passed levels are the smallest profile that lets an interstitial through, as
        // GatesAndCapping shows; with fewer, tests that expect one to appear would see the
        // continuation run at once.
        profile.passedLevel = {"LVL001", "LVL002", "LVL003"};
        UserInfo::Instance().LoadData(profile);
        // The callback captures this fixture, so it has to be unsubscribed before the fixture
        // goes. An impression is counted from the analytics event of that name, the same record
        // the revenue test compares.
        subscription = RunEvents::Subscribe([this](const std::string& name, const RunEvents::Fields& f) {
            if (name == "analytics_event" && f["name"] == "ad_impression")
                ++impressions;
            if (name == "ad_done")
                ++continuations;
        });
        GameObject* go = GameObject::Create("AdsManager");
        ads = go->AddComponent<AdsManager>();
        admob = go->AddComponent<AdmobManager>();
        aoa = go->AddComponent<AdmobAOAManager>();
        ads->EnableAll();
        h->Step(1);
    }
    void TearDown() override {
        // The subscription goes first, so nothing raised while the harness is torn down reaches
        // the counters. The worker is cleared while the engine still exists. The clock offset, the
        // time scale and the remove-ads flag outlive the harness and would otherwise carry over
        // into the next test.
        RunEvents::Unsubscribe(subscription);
        Sdk::Worker::Clear();
        h.reset();
        AdNetworks::Reset();
        AdsClock::ResetOffset();
        Time::SetTimeScale(1.0f);
        AdsManager::ResetRemoveAds();
    }
    /// Both networks started, as the consent step does; the first loads are in.
    void StartNetworks() {
        ads->Init();
        admob->Init();
        h->Step(kSecond);
    }
    void Settings(const std::function<void(AdNetworks::Settings&)>& change) {
        // Changes a copy of the current settings and puts it back, so fields the callback leaves
        // alone keep the values from SetUp or an earlier change.
        AdNetworks::Settings s = AdNetworks::Get();
        change(s);
        AdNetworks::SetSettings(s);
    }
    int Interstitial(const std::string& placement = "BtnNo_PopupWin") {
        // The count is shared by the callback and the fixture because the continuation may run
        // many frames after this call returns. The result is an index into counters for Ran;
        // earlier indexes stay valid as the vector grows, and rebuilding the fixture between rows
        // does not clear it.
        auto count = std::make_shared<int>(0);
        ads->ShowInterstitial([count] { ++*count; }, placement, false);
        counters.push_back(count);
        return static_cast<int>(counters.size()) - 1;
    }
    int Ran(int request) const { return *counters[request]; }

    std::unique_ptr<bgtest::ScreenHarness> h;
    AdsManager* ads = nullptr;
    AdmobManager* admob = nullptr;
    AdmobAOAManager* aoa = nullptr;
    std::vector<std::shared_ptr<int>> counters;
    int impressions = 0;
    int continuations = 0;
    int subscription = 0;
};

TEST_F(AdsTest, TheContinuationRunsExactlyOnceOnEveryPath) {
    struct Case {
        const char* path;
        std::function<void(AdsTest&)> before;
        bool panelShows;
    };
    const std::vector<Case> cases = {
        {"shown and closed", [](AdsTest&) {}, true},
        {"no fill", [](AdsTest& t) { t.Settings([](auto& s) { s.max.fill = 0; s.google.fill = 0; }); }, false},
        {"show failure", [](AdsTest& t) { t.Settings([](auto& s) { s.max.showFailure = 1; s.google.fill = 0; }); },
         false},
        {"capped", [](AdsTest& t) { t.ads->_timeCloseAds = static_cast<float>(Time::unscaledTime()); }, false},
        {"removed", [](AdsTest&) { AdsManager::RemoveAds(); }, false},
        {"advertisements off", [](AdsTest& t) { t.ads->enabledAds = false; }, false},
        {"network never started", [](AdsTest& t) { t.Settings([](auto& s) { s.google.fill = 0; }); }, false},
        {"Google backfill shown", [](AdsTest& t) { t.Settings([](auto& s) { s.max.fill = 0; }); }, true},
        {"Google backfill fails to open",
         [](AdsTest& t) { t.Settings([](auto& s) { s.max.fill = 0; s.google.showFailure = 1; }); }, false},
        {"fallback panel",
         [](AdsTest& t) {
             t.Settings([](auto& s) { s.max.fill = 0; });
             t.ads->_isUseAdmobIntersBackFill = false;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh world for the row, since remove-ads, the capping time and the fill would leak
        // from one row into the next. The first TearDown undoes the SetUp gtest has already run,
        // and the last SetUp is undone by gtest.
        TearDown();
        SetUp();
        // The row's change comes before the networks start, so the first loads already see its
        // fill and failure settings. The capped row sets the close time to now, and the one second
        // of StartNetworks leaves it well inside the 30 s.
        c.before(*this);
        if (std::string(c.path) != "network never started")
            StartNetworks();
        const int r = Interstitial();
        // The fallback panel is taken out here: panelShows stands for a network's full-screen
        // advertisement, so the row that ends in the panel expects false although something covers
        // the game.
        EXPECT_EQ(ads->IsShowing() && !ads->IsIntersFakeShowing(), c.panelShows);
        h->Step(3 * kSecond);
        EXPECT_EQ(Ran(r), 1);
        EXPECT_FALSE(AdNetworks::Screen().fullScreen.has_value());
        EXPECT_TRUE(ads->_isCanShowAOAWhenBackToGame) << "every end gives the app-open rule back";
        h->Step(10 * kSecond);
        EXPECT_EQ(Ran(r), 1);
    }
}

TEST_F(AdsTest, ASecondRequestWhileOneShowsAndAThrowingContinuationEachEndOnce) {
    StartNetworks();
    const int first = Interstitial();
    ASSERT_TRUE(ads->IsShowing());
    const int second = Interstitial();
    EXPECT_EQ(Ran(second), 1) << "nothing is ready while one shows";
    EXPECT_EQ(Ran(first), 0);
    h->Step(kSecond);
    EXPECT_EQ(Ran(first), 1);

    // A continuation that throws: the bookkeeping is done all the same and the next offer works.
    h->Step(40 * kSecond); // past the capping
    ads->ShowInterstitial([] { throw std::runtime_error("boom"); }, "BtnRetry_PopupLose", false);
    ASSERT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_TRUE(ads->_isCanShowAOAWhenBackToGame);
    // The close came about 10 frames into the 65 stepped, so the recorded time lies roughly 0.85 s
    // back, inside the tolerance of 1. It is set although the continuation threw.
    EXPECT_NEAR(ads->_timeCloseAds, Time::unscaledTime(), 1.0);
    h->Step(40 * kSecond);
    const int next = Interstitial();
    EXPECT_TRUE(ads->IsShowing()) << "reloaded after the throw";
    h->Step(kSecond);
    EXPECT_EQ(Ran(next), 1);
}

TEST_F(AdsTest, GatesAndCapping) {
    StartNetworks();
    struct Gate {
        std::vector<std::string> passed;
        bool shows;
    };
    for (const Gate& g : std::vector<Gate>{{{}, false},
                                           {{"LVL001"}, false},
                                           {{"LVL001", "LVL002"}, false},
                                           {{"LVL001", "LVL002", "LVL003"}, true}}) {
        SCOPED_TRACE(g.passed.size());
        GameData profile;
        profile.passedLevel = g.passed;
        UserInfo::Instance().LoadData(profile);
        ads->_isCanShowAOAWhenBackToGame = true;
        // Puts the last close far in the past so that the capping cannot refuse a row; what is
        // left to decide is the number of passed levels.
        ads->_timeCloseAds = -999;
        const int r = Interstitial();
        EXPECT_EQ(ads->IsShowing(), g.shows);
        // A refused request runs its continuation inside the call, hence 1 at once; a shown one
        // holds it until the close, 0 now and 1 a second later.
        EXPECT_EQ(Ran(r), g.shows ? 0 : 1);
        h->Step(kSecond);
        EXPECT_EQ(Ran(r), 1);
    }
    // The capping counts from the close (30 s by default), on real time.
    h->Step(kSecond);
    // The last row's advertisement closed about 1.85 s ago, so this request is capped. Another 30
    // s of frames brings the gap to nearly 32 s, and the same request shows.
    int r = Interstitial();
    EXPECT_FALSE(ads->IsShowing()) << "capped";
    EXPECT_EQ(Ran(r), 1);
    h->Step(30 * kSecond);
    r = Interstitial();
    EXPECT_TRUE(ads->IsShowing()) << "30 s after the close";
    h->Step(kSecond);
    // ignoreCapping skips the capping but not remove-ads.
    ads->ShowInterstitial(nullptr, "BtnPlay_ScreenHome", true);
    EXPECT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    AdsManager::RemoveAds();
    ads->ShowInterstitial(nullptr, "BtnPlay_ScreenHome", true);
    EXPECT_FALSE(ads->IsShowing());
    bool rewarded = false;
    ads->ShowRewarded([&] { rewarded = true; }, "BtnClaim_PopupWin");
    EXPECT_TRUE(ads->IsShowing()) << "remove-ads leaves rewarded advertisements";
    h->Step(kSecond);
    EXPECT_TRUE(rewarded);
}

TEST_F(AdsTest, AnInterstitialWithoutAContinuationStartsTheCappingToo) {
    StartNetworks();
    ads->ShowInterstitial(nullptr, "BtnPlay_ScreenHome", false);
    ASSERT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    // The close was under a second ago. An interstitial shown with a null continuation must still
    // record its close, or this one would appear straight away.
    const int r = Interstitial();
    EXPECT_FALSE(ads->IsShowing()) << "the one without a continuation started the capping";
    EXPECT_EQ(Ran(r), 1);
}

TEST_F(AdsTest, LoadRetriesDoubleUpTo64SecondsOfRealTimeAndASuccessResetsThem) {
    Settings([](auto& s) { s.max.fill = 0; });
    ads->_typeAds = static_cast<int>(AdsManager::TypeAds::Inters);
    Time::SetTimeScale(0.0f); // a popup holds the game: retries go on
    ads->Init();
    // 135 frames are 2.08 s, just short of the second failure at 2.1 s, so one delay is on record.
    // The 125 s after that end at about 127.1 s, past the seventh failure at 126.1 s, where the
    // delay stays at 64 instead of growing to 128.
    h->Step(2 * kSecond + 5);
    EXPECT_EQ(ads->retryDelays, (std::vector<float>{2}));
    h->Step(125 * kSecond); // failures 0.1 s after the start, then at 2.1, 6.1, 14.1, 30.1, 62.1, 126.1
    EXPECT_EQ(ads->retryDelays, (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));
    Settings([](auto& s) { s.max.fill = 1; });
    // The pending retry falls due at 190.1 s; this step ends at about 191.2 s, so the load has
    // succeeded and the attempt count is back to zero.
    h->Step(64 * kSecond + 5);
    EXPECT_EQ(ads->_interstitialRetryAttempt, 0) << "loaded";
    Settings([](auto& s) { s.max.fill = 0; });
    ads->_timeCloseAds = -999;
    Time::SetTimeScale(1.0f);
    ads->ShowInterstitial(nullptr, "BtnNo_PopupWin", false);
    h->Step(kSecond); // closed; the reload 0.5 s later fails
    // Two seconds after the show, one reload has failed and its retry, due at about 2.65 s, has
    // not run, so the last delay is 2 and not yet 4.
    h->Step(kSecond);
    EXPECT_EQ(ads->retryDelays.back(), 2.0f) << "the series starts again";
}

TEST_F(AdsTest, RewardedGrantsOnceOnTheRewardAndNothingWhenClosedEarly) {
    StartNetworks();
    int rewards = 0;
    ads->ShowRewarded([&] { ++rewards; }, "BtnClaim_PopupWin");
    ASSERT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    EXPECT_EQ(rewards, 1);
    // The network repeating its reward event grants nothing more.
    for (auto& handler : MaxSdk::Events().Rewarded.OnAdReceivedRewardEvent)
        handler("c4d2e0f1a3b5c7d9", {});
    EXPECT_EQ(rewards, 1);

    // Closed before the reward (the player leaves): nothing, and the reload comes 0.5 s of real time later
    // even while the game is paused.
    Time::SetTimeScale(0.0f);
    ads->ShowRewarded([&] { ++rewards; }, "BtnSkip_PopupRevive");
    ASSERT_TRUE(ads->IsShowing());
    // True closes it before the reward is earned. The resume flag must come back on this path too,
    // or app-open offers would stay blocked after a skipped reward.
    AdNetworks::CloseFullScreen(true);
    EXPECT_TRUE(ads->_isCanShowAOAWhenBackToGame);
    h->Step(kSecond);
    EXPECT_EQ(rewards, 1);
    ads->ShowRewarded([&] { ++rewards; }, "BtnSkip_PopupRevive");
    EXPECT_TRUE(ads->IsShowing()) << "reloaded on real time";

    // The reward before the close, the close later (a player watching the end card).
    AdNetworks::CloseFullScreen(true);
    // With autoClose off the advertisement stays up after its reward, so the grant (1 to 2) and
    // the close can be seen as two separate events.
    Settings([](auto& s) { s.max.autoClose = false; });
    h->Step(kSecond);
    ads->ShowRewarded([&] { ++rewards; }, "BtnOpen_PopupReward");
    h->Step(kSecond);
    EXPECT_EQ(rewards, 2);
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_TRUE(AdNetworks::CloseFullScreen());
    EXPECT_EQ(rewards, 2) << "the close does not grant again";
}

TEST_F(AdsTest, ARewardedAdvertisementThatFailedToShowIsReloadedWhileAPopupHoldsTheGame) {
    StartNetworks();
    Time::SetTimeScale(0.0f); // the popup offering the reward
    Settings([](auto& s) { s.max.showFailure = 1; s.google.fill = 0; });
    int rewards = 0;
    ads->ShowRewarded([&] { ++rewards; }, "BtnOpen_PopupReward");
    EXPECT_FALSE(ads->IsShowing());
    // The failure is lifted before time passes, so the reload that follows the failed show can be
    // displayed. The time scale is still 0: a reload scheduled on game time would not come. One
    // reward in total shows that the failed request granted nothing.
    Settings([](auto& s) { s.max.showFailure = 0; });
    h->Step(kSecond);
    ads->ShowRewarded([&] { ++rewards; }, "BtnOpen_PopupReward");
    EXPECT_TRUE(ads->IsShowing()) << "reloaded on real time";
    h->Step(kSecond);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, TheFallbackPanelClosesAfterFiveSecondsOfRealTimeAndGivesTheTimeScaleBack) {
    Settings([](auto& s) { s.max.fill = 0; });
    ads->_isUseAdmobIntersBackFill = false;
    StartNetworks();
    ASSERT_TRUE(ads->_isMrecLoaded);
    // A scale other than 1 tells restoring the earlier value apart from simply setting 1 on close.
    Time::SetTimeScale(0.5f);
    const int r = Interstitial();
    EXPECT_EQ(Ran(r), 1) << "the continuation has run when the panel shows";
    ASSERT_TRUE(ads->IsIntersFakeShowing());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AdNetworks::Screen().mrec);
    // 320 frames are 4.92 s and the button is still hidden; ten more make 5.08 s and it shows. The
    // frames count although the panel holds the time scale at 0.
    h->Step(5 * kSecond - 5);
    EXPECT_FALSE(ads->IsIntersFakeCloseVisible());
    h->Step(10);
    EXPECT_TRUE(ads->IsIntersFakeCloseVisible());
    ads->CloseIntersFake_OnClick();
    EXPECT_FALSE(ads->IsIntersFakeShowing());
    EXPECT_FALSE(AdNetworks::Screen().mrec);
    EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(AdsTest, RevenueIsReportedOncePerImpressionWhateverTheNetworkRepeats) {
    StartNetworks();
    const int views = impressions; // the banner's and the medium rectangle's first loads
    const int counter = UserInfo::Instance().GetInterAdsCounter();
    EXPECT_EQ(views, 2);
    // Both calls repeat a start that has already happened. Were the handlers subscribed again, the
    // one interstitial below would add two impressions and raise the counter twice.
    ads->TryToReInit();
    ads->Init();
    // The network raising its start again (a restart) subscribes nothing twice.
    for (auto& handler : MaxSdk::Events().OnSdkInitializedEvent)
        handler();
    h->Step(kSecond);
    ads->ShowInterstitial(nullptr, "BtnNo_PopupWin", false);
    h->Step(kSecond);
    EXPECT_EQ(impressions, views + 1);
    EXPECT_EQ(UserInfo::Instance().GetInterAdsCounter(), counter + 1) << "the displayed counter raised once";
}

TEST_F(AdsTest, CombinedBannerCappingHandOverAndLateAnswers) {
    StartNetworks();
    ads->ShowCombineBanner(8);
    ASSERT_TRUE(ads->IsCombinedBannerRunning());
    h->Step(2);
    EXPECT_TRUE(AdNetworks::Screen().collapsible);
    EXPECT_FALSE(AdNetworks::Screen().banner);
    // Held at time scale 0, the hand-over still comes after 20 s of real time.
    Time::SetTimeScale(0.0f);
    h->Step(20 * kSecond + 2);
    EXPECT_FALSE(ads->IsCombinedBannerRunning());
    EXPECT_FALSE(AdNetworks::Screen().collapsible);
    EXPECT_TRUE(AdNetworks::Screen().banner);
    // The capping counts game time: a request less than 25 s later shows nothing.
    Time::SetTimeScale(1.0f);
    ads->HideAllMrecBA();
    // During those 20 s the time scale was 0, so about two frames of game time have passed since
    // the first request and the 25 s capping still holds, however long it took in real time.
    ads->ShowCombineBanner(8);
    EXPECT_FALSE(ads->IsCombinedBannerRunning());
    h->Step(25 * kSecond);
    ads->ShowCombineBanner(8);
    EXPECT_TRUE(ads->IsCombinedBannerRunning());
    // The screen changes before the collapsible banner answers: nothing shows over the new one.
    ads->HideAllMrecBA();
    h->Step(3);
    EXPECT_FALSE(AdNetworks::Screen().collapsible);
    EXPECT_FALSE(AdNetworks::Screen().banner);
}

TEST_F(AdsTest, AppOpenResumeRuleAndShelfLife) {
    StartNetworks();
    ASSERT_TRUE(ads->IsAppOpenAdReady()) << "the Google start loads one";
    int offers = 0;
    ads->onResumeOfferLoading = [&] { ++offers; };
    struct Resume {
        const char* what;
        double pauseSeconds;
        std::function<void()> before;
        int offered;
    };
    for (const Resume& r : std::vector<Resume>{
             {"long enough", 6, [] {}, 1},
             {"too short", 2, [] {}, 0},
             {"during the loading overlay", 6, [&] { ads->_isShowLoadingAOA = true; }, 0},
             {"remove-ads", 6, [] { AdsManager::RemoveAds(); }, 0},
             {"during an offer", 6, [&] { ads->_isCanShowAOAWhenBackToGame = false; }, 0},
         }) {
        SCOPED_TRACE(r.what);
        offers = 0;
        // The reset comes before the row's own change, which would otherwise be overwritten. It is
        // needed because the rows share one fixture here and the flags would carry over.
        ads->_isShowLoadingAOA = false;
        ads->_isCanShowAOAWhenBackToGame = true;
        AdsManager::ResetRemoveAds();
        r.before();
        ads->_timeCloseAds = -999;
        ads->OnApplicationPause(true);
        // Moves the advertisement clock without running frames, so the pause gets its length while
        // no load or timer is stepped.
        AdsClock::Advance(r.pauseSeconds);
        ads->OnApplicationPause(false);
        EXPECT_EQ(offers, r.offered);
        EXPECT_NEAR(ads->_timeCloseAds, Time::unscaledTime(), 0.01) << "every resume restarts the capping";
    }
    AdsManager::ResetRemoveAds();
    ads->_isCanShowAOAWhenBackToGame = true;
    // Shown, closed: reloaded, and a later offer waits 15 s from the close.
    ads->ShowAOA(true);
    ASSERT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    ASSERT_TRUE(ads->TimeCloseAOA.has_value());
    ASSERT_TRUE(ads->IsAppOpenAdReady());
    ads->ShowAOA(false);
    EXPECT_FALSE(ads->IsShowing()) << "within the app-open capping";
    AdsClock::Advance(15);
    ads->ShowAOA(false);
    EXPECT_TRUE(ads->IsShowing());
    h->Step(kSecond);
    // Four hours on the steady clock: no longer ready, and nothing reloads it.
    AdsClock::Advance(4 * 3600 + 1);
    // The advertisement loaded after an earlier close is now older than its four hours. The second
    // stepped afterwards shows that going stale starts no reload by itself.
    EXPECT_FALSE(ads->IsAppOpenAdReady());
    h->Step(kSecond);
    EXPECT_FALSE(ads->IsAppOpenAdReady());
}

TEST_F(AdsTest, OnlyTheLatestAppOpenLoadIsKept) {
    StartNetworks();
    const int before = GoogleMobileAds::GetCalls().appOpenLoads;
    // Two requests with no frame between them: both reach the network, so the load count rises by
    // two, yet one advertisement has to come out of it. After it has shown and closed, the screen
    // is empty and no leftover of the other load takes its place.
    aoa->LoadAd();
    aoa->LoadAd(); // overlapping: the start hook's and the Google start's
    h->Step(3);
    EXPECT_EQ(GoogleMobileAds::GetCalls().appOpenLoads, before + 2);
    EXPECT_TRUE(aoa->IsReadyToShow());
    ads->ShowAOA(true);
    h->Step(kSecond);
    EXPECT_EQ(AdNetworks::Screen().fullScreen.has_value(), false);
}

// --- consent and start ----------------------------------------------------------------------------------

class ConsentTest : public AdsTest {
protected:
    void Start(const std::function<void(AdNetworks::Consent&)> consent) {
        // The consent settings must be in place before the controllers are created, because the
        // one frame stepped below already runs their start hooks, where stored consent starts the
        // networks.
        Settings([&](auto& s) { consent(s.consent); });
        GameObject* go = GameObject::Create("Consent");
        go->AddComponent<GoogleMobileAdsConsentController>();
        controller = go->AddComponent<GoogleMobileAdsController>();
        h->Step(1);
    }
    GoogleMobileAdsController* controller = nullptr;
    void TearDown() override {
        // The value is static and outlives its controller, so the next test's controller would
        // find what this one left.
        GoogleMobileAdsController::_isInitialized.reset();
        AdsTest::TearDown();
    }
};

TEST_F(ConsentTest, StoredConsentStartsBothNetworksOnceBeforeTheRefresh) {
    Start([](auto& c) { c.status = "Obtained"; });
    EXPECT_EQ(MaxSdk::GetCalls().initializeSdk, 1) << "started in the start hook";
    EXPECT_EQ(GoogleUmp::GetCalls().updates, 1);
    h->Step(kSecond);
    EXPECT_EQ(MaxSdk::GetCalls().initializeSdk, 1) << "the refresh finds them started";
    EXPECT_EQ(GoogleMobileAds::GetCalls().initializes, 1);
    EXPECT_TRUE(admob->IsInitialized());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ConsentTest, NoNetworkStartsOrLoadsBeforeRequestsAreAllowed) {
    struct Case {
        const char* what;
        std::function<void(AdNetworks::Consent&)> consent;
        bool started;
    };
    for (const Case& c : std::vector<Case>{
             {"update error, consent required", [](auto& k) { k.status = "Required"; k.updateError = "offline"; }, false},
             {"update error, not required", [](auto& k) { k.updateError = "offline"; }, true},
             {"form answered", [](auto& k) { k.status = "Required"; k.formSeconds = 2; }, true},
             {"form dismissed", [](auto& k) { k.status = "Required"; k.formAnswer = "dismiss"; k.formSeconds = 2; }, false},
         }) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int loads = GoogleMobileAds::GetCalls().appOpenLoads;
        Start(c.consent);
        h->Step(4 * kSecond);
        EXPECT_EQ(MaxSdk::GetCalls().initializeSdk > 0, c.started);
        EXPECT_EQ(GoogleMobileAds::GetCalls().appOpenLoads > loads, c.started);
        EXPECT_EQ(admob->IsInitialized(), c.started);
        EXPECT_EQ(Time::timeScale(), 1.0f) << "the freeze is given back once consent has ended";
        // A returning network connection asks for a restart. Where consent did not allow requests,
        // that path must not start the mediation either.
        ads->TryToReInit();
        h->Step(2);
        EXPECT_EQ(MaxSdk::IsInitialized(), c.started) << "nor on network return";
    }
}

TEST_F(ConsentTest, AFormLeftOpenGivesTheTimeBackAfter30SecondsWhileTheNetworksWait) {
    // A formSeconds of -1 leaves the form open until AnswerConsentForm. At about 29 s the time
    // scale is still 0, at about 31 s it is 1 again, while the network has still not been started:
    // the time limit gives back the game's time and does not stand in for consent.
    Start([](auto& c) { c.status = "Required"; c.formSeconds = -1; });
    h->Step(kSecond);
    ASSERT_TRUE(AdNetworks::Screen().consentForm);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    h->Step(28 * kSecond);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    h->Step(2 * kSecond);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(MaxSdk::GetCalls().initializeSdk, 0);
    // A popup pauses meanwhile; the answer does not unpause it.
    Time::SetTimeScale(0.0f);
    AdNetworks::AnswerConsentForm();
    h->Step(kSecond);
    EXPECT_EQ(MaxSdk::GetCalls().initializeSdk, 1);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a pause someone else holds stays";
}

TEST_F(ConsentTest, ThePrivacyButtonFollowsTheConsentStatus) {
    Start([](auto& c) { c.privacyOptionsRequired = true; });
    GameObject* button = GameObject::Create("privacy");
    GameObject* holder = GameObject::Create("checker");
    // The holder is inactive while the component is added, so the button can be assigned before
    // activation runs the component's hooks; they would otherwise find it null.
    holder->SetActive(false);
    auto* checker = holder->AddComponent<Orrin::GoogleMobileAds::ButtonPrivacyOptionChecker>();
    checker->_buttonPrivacyOption = button;
    holder->SetActive(true);
    EXPECT_FALSE(button->activeSelf()) << "hidden until the update says";
    h->Step(kSecond);
    EXPECT_TRUE(button->activeSelf());
    // Hidden while its popup is closed, and the status changes meanwhile: the next open follows it.
    holder->SetActive(false);
    GoogleMobileAdsConsentController::Instance()->PrivacyButtonStatus = false;
    holder->SetActive(true);
    EXPECT_FALSE(button->activeSelf());
}

} // namespace

namespace {

// The overlay draws over a rendered frame; BG_ADS_SHOTS names a folder to keep the picture in.
TEST(AdsOverlayShot, TheFallbackPanelShowsTheMediumRectangleInTheMiddle) {
    // Without the fixture this test does its own reset and cleanup. Rendering is not switched off
    // in the harness options, since the overlay has to draw into a real frame.
    AdNetworks::Reset();
    bgtest::HarnessOptions o;
    o.navigator = false;
    bgtest::ScreenHarness h(o);
    Sdk::AttachToEngine(h.engine(), true);
    GameData profile;
    profile.passedLevel = {"LVL001", "LVL002", "LVL003"};
    UserInfo::Instance().LoadData(profile);
    GameObject* go = GameObject::Create("AdsManager");
    auto* ads = go->AddComponent<AdsManager>();
    go->AddComponent<AdsOverlay>();
    ads->EnableAll();
    ads->_isUseAdmobIntersBackFill = false;
    AdNetworks::Settings s = AdNetworks::Get();
    s.max.fill = 0;
    s.max.latencySeconds = 0;
    AdNetworks::SetSettings(s);
    h.Step(1);
    ads->Init();
    h.Step(kSecond);
    bool done = false;
    ads->ShowInterstitial([&] { done = true; }, "BtnNo_PopupWin", false);
    EXPECT_TRUE(done);
    ASSERT_TRUE(ads->IsIntersFakeShowing());
    EXPECT_TRUE(AdNetworks::Screen().mrec);
    h.Step(6 * kSecond);
    EXPECT_TRUE(ads->IsIntersFakeCloseVisible());
    // The close button sits where the overlay takes the press.
    const AdsOverlay::Layout close = AdsOverlay::CloseButton(540, 960);
    // The layout counts y from the top and the tap from the bottom, so the centre is flipped: a
    // button at y = 100 that is 40 high has its centre at 120, which is 840 for the tap.
    h.TapAt({close.x + close.w / 2, 960 - (close.y + close.h / 2)});
    h.Step(1);
    EXPECT_FALSE(ads->IsIntersFakeShowing()) << "the press on the close button closed it";
    if (const char* dir = std::getenv("BG_ADS_SHOTS")) {
        ads->ShowIntersFake();
        h.Step(6 * kSecond);
        EXPECT_TRUE(h.Screenshot(std::string(dir) + "/fallback-mrec.png"));
        ads->CloseIntersFake_OnClick();
    }
    Sdk::Worker::Clear();
    Time::SetTimeScale(1.0f);
}

} // namespace

namespace {

TEST_F(AdsTest, NativeViewShowsTheNetworksTextsAsTextAndStaysLoadingOnAFailure) {
    struct Case {
        const char* what;
        double fill;
        bool removeAds;
        bool content, loading, active;
    };
    // Rows share one world but build their own view. With remove-ads the view switches itself off,
    // so both children read as inactive in the hierarchy whatever their own flags are; that is why
    // content and loading are read with activeInHierarchy and the view with activeSelf.
    for (const Case& c : std::vector<Case>{{"filled", 1, false, true, false, true},
                                           {"failed", 0, false, false, true, true},
                                           {"remove-ads", 1, true, false, false, false}}) {
        SCOPED_TRACE(c.what);
        Settings([&](auto& s) {
            s.google.fill = c.fill;
            s.nativeHeadline = "<color=red>Win</color> big";
        });
        if (c.removeAds)
            AdsManager::RemoveAds();
        GameObject* view = GameObject::Create("native");
        GameObject* content = GameObject::Create("content");
        GameObject* loading = GameObject::Create("loading");
        content->transform()->SetParent(view->transform());
        loading->transform()->SetParent(view->transform());
        auto* headline = GameObject::Create("headline")->AddComponent<Label>();
        auto* ui = view->AddComponent<NativeAdsUI>();
        ui->_content = content;
        ui->_loading = loading;
        ui->_adHeadline = headline;
        h->Step(5);
        EXPECT_EQ(content->activeInHierarchy(), c.content);
        EXPECT_EQ(loading->activeInHierarchy(), c.loading);
        EXPECT_EQ(view->activeSelf(), c.active);
        if (c.content) {
            // Two checks, because an empty headline would pass the first: the tag must be gone and
            // the words between the tags must remain.
            EXPECT_EQ(headline->text.find("<color"), std::string::npos) << "no tag left to apply";
            EXPECT_NE(headline->text.find("Win"), std::string::npos);
        }
        AdsManager::ResetRemoveAds();
    }
}

} // namespace

namespace {

// --- what covers the game takes the touches --------------------------------------------------------------

/// The facade with its overlay over a game with a protector (the view is 540 x 960 pixels, 100 per unit,
/// centred on the origin) and a button of the game's UI in the lower part of the screen.
class CoverTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        clicks = 0;
        // Advertisements now stay until their own button is pressed, so a cover cannot vanish by
        // itself while a test taps and drags on it.
        Settings([](auto& s) { s.max.autoClose = s.google.autoClose = false; });
        ads->gameObject()->AddComponent<AdsOverlay>();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // Half the view height in units: 9.6 units over 960 pixels gives the 100 pixels per unit
        // that DragProtector counts with.
        cam->AddComponent<Camera>()->orthographicSize = 4.8f;
        row.Size = 1.0f;
        row.MoveSpeed = 30.0f;
        auto prefab = Assets::LoadSync<Prefab>("Protector");
        ASSERT_TRUE(prefab);
        protector = prefab->Instantiate()->GetComponent<ProtectorController>();
        protector->Setup(&row);
        GameController::Instance()->protector = protector;
        GameObject* go = uitest::MakeRect("btnUnder", uitest::MakeCanvas(), {300, 120}, {0, -600});
        go->AddComponent<Image>();
        go->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        h->Step(2);
        UISystem::Resolve();
        button = UILayout::ScreenRect(go->rectTransform()).Center();
    }
    void TearDown() override {
        GoogleMobileAdsController::_isInitialized.reset();
        AdsTest::TearDown();
    }
    Vec2 Pos() const { return protector->transform()->position(); }
    /// A drag of one unit up and right, starting on the protector.
    void DragProtector() {
        // World position to pixels: the origin lies at (270, 480), so a protector at (1, 1) is
        // grabbed at (370, 580). The 100 pixels of drag are one unit on both axes, and the ten
        // frames after it let the protector catch up at its limited speed: 1.41 units at 30 / 65
        // per frame take about four frames.
        const Vec2 at{270.0f + Pos().x * 100.0f, 480.0f + Pos().y * 100.0f};
        h->Drag(at, at + Vec2{100, 100}, 10);
        h->Step(10);
    }
    /// Where the overlay's own button sits, in screen pixels (origin bottom-left).
    static Vec2 Centre(const AdsOverlay::Layout& r) { return {r.x + r.w / 2, 960 - (r.y + r.h / 2)}; }

    TabulaImpl::Protector row;
    ProtectorController* protector = nullptr;
    Vec2 button{};
    int clicks = 0;
};

TEST_F(CoverTest, WhatCoversTheGameTakesEveryTouchUntilItClosesAndOnlyItsOwnButtonActs) {
    struct Case {
        const char* cover;
        std::function<void(CoverTest&)> open;
        AdsOverlay::Layout (*control)(int, int);
    };
    const std::vector<Case> cases = {
        {"interstitial",
         [](CoverTest& t) {
             t.StartNetworks();
             t.Interstitial();
         },
         &AdsOverlay::CloseButton},
        {"rewarded",
         [](CoverTest& t) {
             t.StartNetworks();
             t.ads->ShowRewarded([] {}, "BtnClaim_PopupWin");
         },
         &AdsOverlay::CloseButton},
        {"fallback panel",
         [](CoverTest& t) {
             t.Settings([](auto& s) { s.max.fill = 0; });
             t.ads->_isUseAdmobIntersBackFill = false;
             t.StartNetworks();
             t.Interstitial();
         },
         &AdsOverlay::CloseButton},
        {"consent form",
         [](CoverTest& t) {
             t.Settings([](auto& s) {
                 s.consent.status = "Required";
                 s.consent.formSeconds = -1;
             });
             GameObject* go = GameObject::Create("Consent");
             go->AddComponent<GoogleMobileAdsConsentController>();
             go->AddComponent<GoogleMobileAdsController>();
             t.h->Step(kSecond);
         },
         &AdsOverlay::DialogButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        TearDown();
        SetUp();
        c.open(*this);
        ASSERT_TRUE(AdsOverlay::CoversGame());
        const Vec2 start = Pos();
        // Both touches come before the closing button is used: the tap aims at the game's own
        // button, the drag starts on the protector. Either one getting through would show in the
        // click count or the position.
        h->TapAt(button);
        DragProtector();
        EXPECT_EQ(clicks, 0) << "a tap on the cover pressed the button under it";
        EXPECT_NEAR((Pos() - start).Length(), 0.0f, 1e-3f) << "a drag on the cover moved the protector";
        // Its own button closes it once it shows; the rest of that drag stays with the cover.
        h->Step(6 * kSecond);
        const Vec2 control = Centre(c.control(540, 960));
        // The press closes the cover and the finger then moves on over the uncovered game. A touch
        // that began on the cover has to belong to it until release, or the protector would follow
        // the rest of this drag.
        h->Drag(control, control + Vec2{-150, -300}, 10);
        h->Step(10);
        EXPECT_FALSE(AdsOverlay::CoversGame()) << "its own button closed it";
        EXPECT_NEAR((Pos() - start).Length(), 0.0f, 1e-3f) << "the drag that closed it reached the game";
        // Gone: touches reach the game again.
        h->TapAt(button);
        // Both touches are repeated after the close, which proves that the earlier zero results
        // came from the cover and not from a button or protector that was out of reach.
        EXPECT_EQ(clicks, 1);
        DragProtector();
        EXPECT_NEAR((Pos() - start).x, 1.0f, 0.05f);
        EXPECT_NEAR((Pos() - start).y, 1.0f, 0.05f);
    }
}

} // namespace

namespace {

// --- the remote switches ---------------------------------------------------------------------------------

/// A remote configuration holding the game's key table, with the given switches set as its values.
void RemoteSwitches(const std::map<EnumRemoteVarible, bool>& switches) {
    std::ifstream in(Assets::ContentDir() / "data" / "RemoteVariableInfoSO.json");
    auto table = RemoteVariableInfoSO::FromJson(nlohmann::ordered_json::parse(in), "RemoteVariableInfoSO.json");
    ASSERT_TRUE(table);
    // Rows whose key is not in the map keep the value from the loaded table, so a test changes
    // just the switches it names.
    for (RemoteVariableInfo& info : table->MutableInfos())
        if (auto it = switches.find(info.Type); it != switches.end())
            info.DefaultValueBoolean = it->second;
    GameObject* go = GameObject::Create("Services");
    // Inactive while the component is added, so the table is in place before activation runs the
    // component's hooks.
    go->SetActive(false);
    go->AddComponent<RemoteConfigControl>()->_remoteVariableInfoSO = table;
    go->SetActive(true);
}

/// A native view as a screen carries it; true when it asked for an advertisement and waits for it.
bool NativeViewRequests(AdsTest& t) {
    const int loads = GoogleMobileAds::GetCalls().nativeLoads;
    GameObject* view = GameObject::Create("native");
    GameObject* loading = GameObject::Create("loading");
    loading->transform()->SetParent(view->transform());
    // Starts hidden, so finding it active afterwards proves that the view switched it on. Together
    // with exactly one more native load this tells a view that made a request from one that merely
    // exists.
    loading->SetActive(false);
    auto* ui = view->AddComponent<NativeAdsUI>();
    ui->_loading = loading;
    t.h->Step(1);
    return view->activeSelf() && loading->activeSelf() && GoogleMobileAds::GetCalls().nativeLoads == loads + 1;
}

TEST_F(AdsTest, EachRemoteSwitchTurnsItsKindOfAdvertisementOffAndOn) {
    using K = EnumRemoteVarible;
    struct Case {
        const char* kind;
        K key;
        std::function<bool(AdsTest&)> shows;
    };
    const std::vector<Case> cases = {
        {"interstitial", K::inter_ad_on_off,
         [](AdsTest& t) {
             const int r = t.Interstitial();
             const bool shown = AdNetworks::Screen().fullScreen.has_value();
             EXPECT_EQ(t.Ran(r), shown ? 0 : 1) << "without one the continuation runs at once";
             return shown;
         }},
        {"mediation banner", K::banner_ad_on_off,
         [](AdsTest& t) {
             t.ads->ShowOnlyMaxBanner();
             return AdNetworks::Screen().banner;
         }},
        {"collapsible banner", K::banner_ad_on_off,
         [](AdsTest& t) {
             const int loads = GoogleMobileAds::GetCalls().bannerLoads;
             t.ads->ShowCombineBanner(8);
             t.h->Step(2);
             return AdNetworks::Screen().collapsible && GoogleMobileAds::GetCalls().bannerLoads > loads;
         }},
        {"medium rectangle", K::mrec_ad_on_off,
         [](AdsTest& t) {
             t.ads->ShowMRec();
             EXPECT_EQ(AdNetworks::Screen().mrec, t.ads->IsMrecShow());
             return AdNetworks::Screen().mrec;
         }},
        {"app-open", K::open_ad_on_off,
         [](AdsTest& t) {
             const bool offered = t.ads->IsCanShowAOA();
             t.ads->ShowAOA(true);
             const auto& ad = AdNetworks::Screen().fullScreen;
             EXPECT_EQ(offered, ad.has_value()) << "the resume rule follows the switch too";
             return ad && ad->format == "app_open";
         }},
        {"native", K::native_ad_on_off, [](AdsTest& t) { return NativeViewRequests(t); }},
    };
    for (const Case& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (on ? " on" : " off"));
            TearDown();
            SetUp();
            // The switches are set up before the networks start, so the first loads follow them as
            // well. Each kind runs with off and then on in a rebuilt fixture: the on half proves
            // that the off half showed nothing because of the switch.
            RemoteSwitches({{c.key, on}});
            StartNetworks();
            EXPECT_EQ(c.shows(*this), on);
        }

    // The rewarded advertisement has no switch of its own: with every switch off it still shows.
    TearDown();
    SetUp();
    RemoteSwitches({{K::inter_ad_on_off, false}, {K::banner_ad_on_off, false}, {K::mrec_ad_on_off, false},
                    {K::open_ad_on_off, false}, {K::native_ad_on_off, false}});
    StartNetworks();
    bool rewarded = false;
    ads->ShowRewarded([&] { rewarded = true; }, "BtnClaim_PopupWin");
    EXPECT_TRUE(AdNetworks::Screen().fullScreen.has_value());
    h->Step(kSecond);
    EXPECT_TRUE(rewarded);
}

} // namespace
