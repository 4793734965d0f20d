// The advertisement facade's scripted mode: a pretend advertisement on screen for some frames, no fill, a
// reward that comes before the close, and a second request while one shows.

#include "engine/core/GameObject.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Counts callback runs in done and rewarded to pin down when AdsManager continues the game and
// when it grants a reward. SetUp builds a harness without a navigator, adds one AdsManager and
// steps a frame, so its start hook has run before a test begins. A test hands over a script with
// UseScript, makes requests and then steps the frames by hand, because scripted time moves only
// with h->Step. The counters add up within a test, so later expectations include earlier runs.
class AdsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        bgtest::HarnessOptions o;
        o.render = false;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        h->Step(1);
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
    AdsManager* ads = nullptr;
    int done = 0;
    int rewarded = 0;
};

TEST_F(AdsScriptTest, AnAdvertisementOnScreenDefersItsContinuationByItsFrames) {
    AdsManager::Script s;
    // With 3 frames, two steps leave done at 0 and the third makes it 1.
    s.showFrames = 3;
    ads->UseScript(s);
    ads->ShowInterstitial([&] { ++done; }, "BtnNo_PopupWin");
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_EQ(rewarded, 0) << "a second request while one shows finds nothing ready";
    h->Step(2);
    EXPECT_EQ(done, 0);
    h->Step(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ads->IsShowing());
    h->Step(5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(rewarded, 0) << "the request made while the first showed never grants";

    // The same script with the roles swapped: the reward now holds the screen, so the refused
    // interstitial lifts done from 1 to 2 without a step.
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    ads->ShowInterstitial([&] { ++done; }, "BtnNo_PopupWin");
    EXPECT_EQ(done, 2) << "a second interstitial while one shows runs its continuation at once";
    h->Step(3);
    EXPECT_EQ(rewarded, 1);
    h->Step(5);
    EXPECT_EQ(rewarded, 1);
}

TEST_F(AdsScriptTest, NoFillRunsTheContinuationAtOnceAndGrantsNoReward) {
    AdsManager::Script s;
    s.noFill = true;
    ads->UseScript(s);
    ads->ShowInterstitial([&] { ++done; }, "BtnRetry_PopupLose");
    ads->ShowRewarded([&] { ++rewarded; }, "BtnSkip_PopupRevive");
    EXPECT_EQ(done, 1);
    h->Step(10);
    EXPECT_EQ(rewarded, 0);
    EXPECT_FALSE(ads->IsShowing());
}

TEST_F(AdsScriptTest, ARewardWithoutCloseKeepsTheAdvertisementOnScreenAndClosingEarlyGrantsNothing) {
    AdsManager::Script s;
    s.showFrames = 2;
    s.rewardWithoutClose = true;
    ads->UseScript(s);
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    // The grant falls on frame 2 although nothing has closed, so the flag separates the reward
    // from the close.
    h->Step(2);
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(ads->IsShowing()) << "granted, still on screen";
    h->Step(5);
    EXPECT_EQ(rewarded, 1);
    ads->CloseShowing();
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(rewarded, 1) << "the close does not grant again";

    s.rewardWithoutClose = false;
    // Ten frames leave room to close after two. The 20 steps that follow run well past frame 10,
    // so a grant that was only delayed would still be caught.
    s.showFrames = 10;
    ads->UseScript(s);
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    h->Step(2);
    ads->CloseShowing();
    h->Step(20);
    EXPECT_EQ(rewarded, 1) << "closed before the reward: nothing";

    ads->ShowInterstitial([&] { ++done; }, "BtnNo_PopupWin");
    ads->EndScript();
    EXPECT_EQ(done, 1) << "ending the script closes the advertisement on screen, running its continuation";
    ads->ShowRewarded([&] { ++rewarded; }, "BtnClaim_PopupWin");
    EXPECT_EQ(rewarded, 2) << "back to advertisements off: granted at once";
}

TEST_F(AdsScriptTest, TheStoredSwitchesLiveInTheKeyValueStore) {
    EXPECT_FALSE(AdsManager::IsRemoveAds());
    // Static calls, so the switch belongs to no instance. The reset leaves it off again.
    AdsManager::RemoveAds();
    EXPECT_TRUE(AdsManager::IsRemoveAds());
    AdsManager::ResetRemoveAds();
    EXPECT_FALSE(AdsManager::IsRemoveAds());
    EXPECT_EQ(AdsManager::CountOpenGame(), 1) << "the start hook counts the launch";
    EXPECT_EQ(ads->_timeCloseAds, -999.0f);
    EXPECT_TRUE(ads->_isCanShowAOAWhenBackToGame);
    EXPECT_FALSE(ads->IsCanShowAOA()) << "the app-open advertisement is switched off";
}

} // namespace
