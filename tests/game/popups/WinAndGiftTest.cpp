// The win popup and the gift chest, driven through the navigator and taps on their buttons.

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/_Popups/PopupReward.h"
#include "game/Scripts/UI/_Popups/PopupWin.h"
#include "tests/game/popups/PopupFixture.h"

using namespace popups;
using Lines = std::vector<std::string>;

namespace {

// Loads a newly built GameData with only these three fields set, so nothing a former case earned
// or owned is carried into the next one.
void SetGift(int index, float progress) {
    GameData data;
    data.isTutorialCompleted = true;
    data.curGiftIndex = index;
    data.curGiftProcess = progress;
    UserInfo::Instance().LoadData(data);
}

class WinTest : public PopupTest {};

// With a reward of 50 the advertisement claim pays 3 x 50 = 150, the plain claim 50 and the back
// key nothing.
TEST_F(WinTest, ClaimsCreditTheCoinsTheirWayAndCloseIntoTheResumedRun) {
    struct Case {
        const char* action;
        int coins;
        const char* choice;
    };
    for (const Case c : {Case{"multiplied", 150, "PopupWin:claim_multiplied"}, Case{"plain", 50, "PopupWin:claim_plain"},
                         Case{"back", 0, "PopupWin:back"}}) {
        SCOPED_TRACE(c.action);
        // Coins() is compared with the full balance, not a difference, so each case has to start
        // from zero.
        UserInfo::Instance().SetResource("RE001", 0);
        events.clear();
        game->PauseGame(false);
        // Ten gift points per opening leave the bar short of full, so no gift popup follows and
        // the stack is expected to be empty after the close.
        ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10.0f}));
        EXPECT_EQ(h->LabelText("PopupWin/txtNoAdsCoin"), "Get 50 <sprite=1>");
        EXPECT_EQ(h->LabelText("PopupWin/txtCoin"), "50");
        EXPECT_EQ(h->LabelText("PopupWin/txtBtnAds"), "<sprite=0> x3 Reward");
        // The action is a C string; wrapping it in std::string compares the text rather than the
        // pointers.
        if (std::string(c.action) == "back")
            h->PressBack();
        else
            ASSERT_TRUE(Tap(std::string(c.action) == "multiplied" ? "PopupWin/btnAds" : "PopupWin/btnNo"));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Coins(), c.coins);
        EXPECT_TRUE(Stack().empty());
        EXPECT_FALSE(Paused()) << "closing resumes the run";
        EXPECT_EQ(Choices(), (Lines{c.choice}));
        // Leaving by the back key must record no credit at all, not a credit of zero coins.
        EXPECT_EQ(Named("coins_credited").size(), c.coins ? 1u : 0u);
        Wait(0.6f);
        EXPECT_FALSE(Paused()) << "its re-pause ticker is gone";
    }
}

// A full bar costs 100 points and moves the gift index on by one: 90 + 20 = 110 gives the next
// index with 10 left over. At 12.5 + 200 = 212.5 only one gift is taken, so 112.5 stays booked.
// From index 5 the index still moves to 6, but no popup opens.
TEST_F(WinTest, GiftPointsAreBookedAtOpeningAndAFullBarOpensTheGiftPopup) {
    struct Case {
        int index;
        float progress;
        float gift;
        int indexAfter;
        float progressAfter;
        const char* firstLabel;
        bool giftPopup;
    };
    const Case cases[] = {
        {0, 90, 20, 1, 10, "90%", true},
        {0, 80, 20, 1, 0, "80%", true},    // exactly 100 completes a gift
        {1, 12.5f, 200, 2, 112.5f, "12.5%", true}, // one gift per level; the rest stays for the next
        {5, 90, 20, 6, 10, "90%", false},  // after the fifth gift balloon there is nothing to reveal
        {0, 40, 20, 0, 60, "40%", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " / " + std::to_string(c.progress) + " + " + std::to_string(c.gift));
        SetGift(c.index, c.progress);
        ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, c.gift}));
        UserInfo& user = UserInfo::Instance();
        // Read before any button is tapped: the points are already booked by then, so the way the
        // popup is left cannot change them.
        EXPECT_EQ(user.GetCurGiftIndex(), c.indexAfter);
        EXPECT_FLOAT_EQ(user.GetCurGiftProcess(), c.progressAfter);
        EXPECT_EQ(h->LabelText("PopupWin/txtProcess"), c.firstLabel) << "the bar starts from the progress before";
        // Gives the bar's animation time to reach its end value.
        Wait(1.2f);
        // The bar stops at full even when more was earned: 12.5 + 200 shows 100 and a fill of 1,
        // while 40 + 20 shows 60 and a fill of 0.6.
        const float end = std::min(c.progress + c.gift, 100.0f);
        EXPECT_EQ(h->LabelText("PopupWin/txtProcess"), PopupWin::FormatAnimatedProgress(end));
        EXPECT_NEAR(h->Find("PopupWin/Fill")->GetComponent<eng::Image>()->fillAmount, end / 100.0f, 1e-4f);
        ASSERT_TRUE(Tap("PopupWin/btnNo"));
        ASSERT_TRUE(Idle());
        // The gift popup appears only once the win popup has closed. It is dismissed here so that
        // the next case starts with an empty stack.
        if (c.giftPopup) {
            EXPECT_EQ(Stack(), (Lines{PopupNames::REWARD}));
            EXPECT_TRUE(Paused()) << "the gift popup keeps the run paused";
            h->PressBack();
            ASSERT_TRUE(Idle());
        }
        EXPECT_TRUE(Stack().empty());
        EXPECT_FALSE(Paused());
    }
    // The animated text keeps one decimal even on whole numbers, while the plain format drops it,
    // as in "90%" above. The plain format also limits its input to 0 to 100 and prints negative
    // zero without a sign.
    EXPECT_EQ(PopupWin::FormatAnimatedProgress(100.0f), "100.0%");
    EXPECT_EQ(PopupWin::FormatProgress(-0.0f), "0%");
    EXPECT_EQ(PopupWin::FormatProgress(250.0f), "100%");
}

// Data of the wrong type is logged as an error and treated as a reward of zero, so even the
// multiplied claim pays 3 x 0 = 0 and the popup still closes normally.
TEST_F(WinTest, DataThatIsNotALevelRewardCreditsNothingAndCrashesNothing) {
    ASSERT_TRUE(Open(PopupNames::WIN, std::string("not a reward")));
    EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "PopupWin: opened with data that is not a level reward"));
    EXPECT_EQ(h->LabelText("PopupWin/txtCoin"), "0");
    ASSERT_TRUE(Tap("PopupWin/btnAds"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(Stack().empty());
}

TEST_F(WinTest, OpeningTwiceKeepsOneTicker) {
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    // The second opening follows at once, without waiting for the first close to settle, which is
    // when a ticker of the first opening could be left beside the new one.
    h->PressBack();
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    h->PressBack();
    ASSERT_TRUE(Idle());
    // Time is set running by hand, so a pause seen after the wait can only come from a ticker that
    // is still alive.
    eng::Time::SetTimeScale(1.0f);
    Wait(0.8f);
    EXPECT_FALSE(Paused()) << "no ticker of either opening is left";
}

// Two states run in turn. With music off the output stays at 0 both during and after the popup;
// with music on it drops to 0.1 while the popup is open and returns to 1 when it closes.
TEST_F(WinTest, MusicDuckFollowsThePlayersMusicSetting) {
    SoundController::TurnOnMusic(false);
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    EXPECT_EQ(eng::AudioSystem::GetOutputVolume(eng::AudioSystem::kMusicOutput), 0.0f);
    h->PressBack();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(eng::AudioSystem::GetOutputVolume(eng::AudioSystem::kMusicOutput), 0.0f)
        << "letting go of the duck does not switch the music back on";
    SoundController::TurnOnMusic(true);
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    EXPECT_NEAR(eng::AudioSystem::GetOutputVolume(eng::AudioSystem::kMusicOutput), 0.1f, 1e-4f);
    h->PressBack();
    ASSERT_TRUE(Idle());
    EXPECT_NEAR(eng::AudioSystem::GetOutputVolume(eng::AudioSystem::kMusicOutput), 1.0f, 1e-4f);
}

// The reward arrives when its popup is no longer the top one. Closing whatever is on top would
// remove the wrong popup, so the claim has to close the win popup itself and still pay 150.
TEST_F(WinTest, ARewardClosesItsOwnPopupWhenAnotherCameOnTop) {
    AdsManager::Script script;
    script.showFrames = 60;
    ads->UseScript(script);
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    ASSERT_TRUE(Tap("PopupWin/btnAds"));
    // While the advertisement shows, the network drops and the no-internet popup comes on top.
    h->navigator()->OpenPopup(PopupNames::DISCONNECTED);
    ASSERT_TRUE(h->RunUntil([&] { return !ads->IsShowing(); }, 200));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Lines{PopupNames::DISCONNECTED})) << "the win popup closed, not the one on top";
    EXPECT_EQ(Coins(), 150);
    EXPECT_TRUE(Paused()) << "the no-internet popup still holds the run";
}

// The plain claim shows an advertisement too. Until it ends, a repeated claim, the other claim and
// the back key must all be ignored, so the total stays at 50 rather than 100 or 200.
TEST_F(WinTest, ASecondPressWhileTheOfferShowsDoesNothing) {
    AdsManager::Script script;
    script.showFrames = 40;
    ads->UseScript(script);
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    ASSERT_TRUE(Tap("PopupWin/btnNo"));
    // Makes sure the presses below really land while the advertisement is up.
    ASSERT_TRUE(ads->IsShowing());
    ASSERT_TRUE(Tap("PopupWin/btnNo"));
    ASSERT_TRUE(Tap("PopupWin/btnAds"));
    h->PressBack();
    ASSERT_TRUE(h->RunUntil([&] { return !ads->IsShowing(); }, 200));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Coins(), 50) << "one claim, once";
    EXPECT_EQ(Named("coins_credited").size(), 1u);
    EXPECT_TRUE(Stack().empty());
}

// When no rewarded advertisement is available the multiplied claim pays nothing and leaves the
// popup open, so the player can still take the plain 50 coins.
TEST_F(WinTest, NoRewardedFillLeavesThePlainClaimAndTheBackKey) {
    AdsManager::Script script;
    script.noFill = true;
    ads->UseScript(script);
    ASSERT_TRUE(Open(PopupNames::WIN, LevelReward{50, 10}));
    ASSERT_TRUE(Tap("PopupWin/btnAds"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Lines{PopupNames::WIN}));
    EXPECT_EQ(Coins(), 0);
    ASSERT_TRUE(Tap("PopupWin/btnNo"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Coins(), 50);
}

class GiftTest : public PopupTest {
protected:
    /// A completed first gift (BALL009) with the default balloon in play, the gift popup open.
    void OpenGift() {
        // Index 1 with an empty bar stands for one completed gift, the one the popup then reveals.
        SetGift(1, 0);
        SpawnBalloon("BALL001");
        // A waiting panel of 2.5 s after "use".
        h->navigator()->OpenPopup(PopupNames::REWARD);
        // This first opening only brings the scene into being, so that its delayTime can be set.
        // The value holds for the second opening below, which is the one under test.
        ASSERT_TRUE(Idle());
        h->navigator()->FindScene(PopupNames::REWARD)->GetComponentInChildren<PopupReward>(true)->delayTime = 2.5f;
        h->PressBack();
        ASSERT_TRUE(Idle());
        // Drops what the preparatory opening and its back key recorded.
        events.clear();
        game->PauseGame(false);
        ASSERT_TRUE(Open(PopupNames::REWARD));
        // Find returns null for a button that is not showing, and these tests use that to tell the
        // chest layout from the one after the reveal.
        EXPECT_NE(h->Find("PopupReward/btnOpen"), nullptr);
        EXPECT_EQ(h->Find("PopupReward/btnUse"), nullptr) << "the chest layout first";
    }
    // Polled while the balloon is being swapped, so a missing balloon or one without data gives
    // "none" instead of a null access.
    std::string BalloonInPlay() const {
        BallController* ball = game->balloon.Get();
        return ball && ball->data ? ball->data->Id : "none";
    }
};

// Use and keep both make BALL009 owned, but only use makes it the current balloon. Skip leaves it
// unowned.
TEST_F(GiftTest, OpenThenUseOrKeepOrSkip) {
    struct Case {
        const char* path;
        bool owned;
        const char* current;
        const char* choice;
    };
    for (const Case c : {Case{"use", true, "BALL009", "PopupReward:use"},
                         Case{"keep", true, "BALL001", "PopupReward:keep"},
                         Case{"skip", false, "BALL001", "PopupReward:skip"}}) {
        SCOPED_TRACE(c.path);
        events.clear();
        // The click is checked as the first entry, so entries of the former path must be gone.
        analytics.clear();
        OpenGift();
        const std::string path = c.path;
        if (path == "skip") {
            ASSERT_TRUE(Tap("PopupReward/btnSkip"));
        } else {
            ASSERT_TRUE(Tap("PopupReward/btnOpen"));
            EXPECT_EQ(h->Find("PopupReward/btnOpen"), nullptr) << "skip and open hide when the reveal starts";
            ASSERT_TRUE(h->RunUntil([&] { return h->Find("PopupReward/btnUse") != nullptr; }, 400))
                << "continue and use appear at the end of the reveal";
            // This holds on the keep path too, so closing there has to bring BALL001 back into
            // play, which is checked after the close.
            EXPECT_EQ(BalloonInPlay(), "BALL009") << "the gift balloon is pictured in the play area";
            ASSERT_TRUE(Tap(path == "use" ? "PopupReward/btnUse" : "PopupReward/btnContinue"));
            if (path == "use") {
                // The waiting panel counts its 2.5 s down in whole seconds, then the popup closes.
                Lines labels{h->LabelText("PopupReward/timeTxt")};
                const double start = eng::Time::unscaledTime();
                ASSERT_TRUE(h->RunUntil(
                    [&] {
                        // The label can vanish as the popup closes, so it is looked up before its
                        // text is read.
                        if (h->Find("PopupReward/timeTxt")) {
                            const std::string label = h->LabelText("PopupReward/timeTxt");
                            if (label != labels.back())
                                labels.push_back(label);
                        }
                        return Stack().empty();
                    },
                    400));
                // The countdown of 2.5 s starts at "2", never showing "3", and ends on "0".
                EXPECT_EQ(labels, (Lines{"2", "1", "0"}));
                EXPECT_NEAR(eng::Time::unscaledTime() - start, 2.5, 0.05) << "the close starts after 2.5 s";
            }
        }
        ASSERT_TRUE(Idle());
        h->Step(3);
        EXPECT_TRUE(Stack().empty());
        EXPECT_FALSE(Paused());
        EXPECT_EQ(UserInfo::Instance().IsOwnedBall("BALL009"), c.owned);
        EXPECT_EQ(UserInfo::Instance().GetCurBall()->Id, c.current);
        EXPECT_EQ(BalloonInPlay(), c.current) << "the current balloon is in play after the close";
        EXPECT_EQ(Choices().back(), c.choice);
        EXPECT_EQ(analytics.front(), path == "skip" ? "Click_after_chest" : "Click_use_chest");
        // The use path leaves BALL009 as the current balloon, while the next path expects BALL001.
        UserInfo::Instance().SetCurBall("BALL001");
    }
}

// The shield is a child of the balloon, so it would go with the old balloon unless the swap moves
// it to the new one first.
TEST_F(GiftTest, TheShieldVisualStaysWithTheSwappedBalloon) {
    OpenGift();
    eng::GameObject* shield = eng::GameObject::Create("ShieldVFX", game->balloon->transform());
    game->shieldVFX = shield;
    ASSERT_TRUE(Tap("PopupReward/btnOpen"));
    ASSERT_TRUE(h->RunUntil([&] { return BalloonInPlay() == "BALL009"; }, 200));
    // Asserted before the parent is read, so the test stops here rather than touch a destroyed
    // object.
    ASSERT_EQ(game->shieldVFX.Get(), shield) << "the shield visual is not destroyed with the old balloon";
    EXPECT_EQ(shield->transform()->parent(), game->balloon->transform());
}

TEST_F(GiftTest, BackDuringTheRevealStopsItAndTheNextOpeningStartsFromTheChest) {
    OpenGift();
    ASSERT_TRUE(Tap("PopupReward/btnOpen"));
    // Half a second in, the reveal is still under way, so the back key interrupts it before
    // continue and use have appeared.
    Wait(0.5f);
    h->PressBack();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty());
    ASSERT_TRUE(Open(PopupNames::REWARD));
    EXPECT_NE(h->Find("PopupReward/btnOpen"), nullptr);
    // Long enough for a reveal that was still running from the first opening to show its buttons
    // on the reopened chest.
    Wait(4.0f);
    EXPECT_EQ(h->Find("PopupReward/btnUse"), nullptr) << "the stopped reveal does not come back";
}

} // namespace
