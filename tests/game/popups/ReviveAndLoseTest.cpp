// The revive offer and the lost run, driven through the navigator, taps, the back key and scripted
// advertisements.

#include "engine/core/Time.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupRevive.h"
#include "tests/game/popups/PopupFixture.h"

using namespace popups;
using Lines = std::vector<std::string>;

namespace {

// Both counts are taken from the recorded events, so clearing events between cases brings them
// back to zero.
class ReviveTest : public PopupTest {
protected:
    int Fails() const { return static_cast<int>(Named("level_failed").size()); }
    int Revives() const { return static_cast<int>(Named("revived").size()); }
};

// Halves go to the even neighbour: 4.5 and 3.5 both read "4", while 2.51 reads "3". Times below
// zero are held at "0", so -0.6 gives neither "-1" nor a signed zero.
TEST(ReviveCountdown, TheLabelIsTheNearestWholeSecondNeverBelowZero) {
    struct Case {
        float t;
        const char* label;
    };
    for (const Case c : {Case{5.25f, "5"}, Case{4.5f, "4"}, Case{3.5f, "4"}, Case{2.51f, "3"}, Case{0.49f, "0"},
                         Case{0.0f, "0"}, Case{-0.2f, "0"}, Case{-0.6f, "0"}, Case{-3.0f, "0"}})
        EXPECT_EQ(PopupRevive::CountdownLabel(c.t), c.label) << c.t;
}

// The four cases run in one fixture, so each has to leave an empty popup stack and the game screen
// for the next. The back key is expected to report the same choice as the decline button.
TEST_F(ReviveTest, EachWayOutOfTheOffer) {
    struct Case {
        const char* way;
        const char* choice;
        int revives;
        int fails;
    };
    for (const Case c : {Case{"revive", "PopupRevive:revive", 1, 0}, Case{"decline", "PopupRevive:decline", 0, 1},
                         Case{"back", "PopupRevive:decline", 0, 1}, Case{"timeout", "PopupRevive:timeout", 0, 1}}) {
        SCOPED_TRACE(c.way);
        // Choices and counts are compared exactly, so events left from the previous case would
        // fail this one.
        events.clear();
        // Starts from a running game, so the pause checked below can only come from opening the
        // offer.
        game->ResumeGame();
        ASSERT_TRUE(Open(PopupNames::REVIVE));
        EXPECT_TRUE(Paused());
        const std::string way = c.way;
        if (way == "revive")
            ASSERT_TRUE(Tap("PopupRevive/btnRevive"));
        else if (way == "decline")
            ASSERT_TRUE(Tap("PopupRevive/btnNo"));
        else if (way == "back")
            h->PressBack();
        else
            Wait(5.5f);
        // The timeout case is not over after its 5.5 s wait, since the offer takes about 6.75 s to
        // give way. The condition fits both outcomes: an empty stack after a revive, the lose
        // popup after a loss.
        ASSERT_TRUE(h->RunUntil([&] { return Stack() != Lines{PopupNames::REVIVE} && !h->navigator()->IsBusy(); }, 300));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Choices(), (Lines{c.choice}));
        EXPECT_EQ(Revives(), c.revives);
        EXPECT_EQ(Fails(), c.fails);
        // A lost run goes on to the lose popup, which is closed by a retry so that the next offer
        // opens on an empty stack.
        if (c.fails) {
            EXPECT_EQ(Stack(), (Lines{PopupNames::LOSE}));
            ASSERT_TRUE(Tap("PopupLose/btnRetry"));
            ASSERT_TRUE(Idle());
        } else {
            EXPECT_TRUE(Stack().empty());
            EXPECT_FALSE(Paused()) << "the revive resumes the run";
        }
        // Either half is enough: the open may be turned down when the game screen is already the
        // current one.
        ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME) || h->CurrentScreen() == ScreenNames::GAME);
    }
}

TEST_F(ReviveTest, TheUntouchedOfferCountsDownFiveToZeroThenTheLosePopupFollows) {
    ASSERT_TRUE(Open(PopupNames::REVIVE));
    Lines labels;
    const double start = eng::Time::unscaledTime();
    ASSERT_TRUE(h->RunUntil(
        [&] {
            const std::string label = h->LabelText("PopupRevive/txtCountdown");
            // Polled every frame, so a label is kept only when it differs from the last one. The
            // empty() test comes first because back() on an empty vector is undefined.
            if (!label.empty() && (labels.empty() || labels.back() != label))
                labels.push_back(label);
            return Stack() == Lines{PopupNames::LOSE} && !h->navigator()->IsBusy();
        },
        800));
    EXPECT_EQ(labels, (Lines{"5", "4", "3", "2", "1", "0"}));
    // The sum is 7.2 s, so 6.95 to 7.45 s passes. Unscaled time is used because the popup pauses
    // the run.
    EXPECT_NEAR(eng::Time::unscaledTime() - start, 5.25 + 1.5 + 0.45, 0.25) << "about 6.75 s, and the lose popup's show";
    EXPECT_EQ(Fails(), 1);
}

TEST_F(ReviveTest, AnAdvertisementLongerThanTheCountdownHoldsIt) {
    AdsManager::Script script;
    script.showFrames = 8 * 65; // eight seconds on screen
    ads->UseScript(script);
    ASSERT_TRUE(Open(PopupNames::REVIVE));
    // One second here and six below make 7 s, past the 6.75 s at which an untouched offer is lost,
    // with the advertisement still up.
    Wait(1.0f);
    ASSERT_TRUE(Tap("PopupRevive/btnRevive"));
    ASSERT_TRUE(Tap("PopupRevive/btnRevive")) << "a second press while it shows";
    Wait(6.0f);
    EXPECT_EQ(Fails(), 0) << "no loss is reported while the advertisement covers the offer";
    EXPECT_EQ(Stack(), (Lines{PopupNames::REVIVE}));
    ASSERT_TRUE(h->RunUntil([&] { return !ads->IsShowing(); }, 200));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Revives(), 1);
    EXPECT_EQ(Fails(), 0);
    EXPECT_TRUE(Stack().empty());
    Wait(3.0f);
    EXPECT_EQ(Fails(), 0) << "the countdown ended with the popup";
}

// The first choice stands: back and revive arrive while the decline's advertisement is showing and
// must change nothing.
TEST_F(ReviveTest, ADeclineWhoseAdvertisementIsStillUpIsNotCountedTwice) {
    AdsManager::Script script;
    script.showFrames = 40;
    ads->UseScript(script);
    ASSERT_TRUE(Open(PopupNames::REVIVE));
    ASSERT_TRUE(Tap("PopupRevive/btnNo"));
    h->PressBack();
    ASSERT_TRUE(Tap("PopupRevive/btnRevive"));
    ASSERT_TRUE(h->RunUntil([&] { return Stack() == Lines{PopupNames::LOSE} && !h->navigator()->IsBusy(); }, 400));
    // Leaves time for a second loss report to arrive before the counts are read.
    Wait(1.0f);
    EXPECT_EQ(Fails(), 1);
    EXPECT_EQ(Revives(), 0);
    EXPECT_EQ(Named("popup_requested").size(), 1u) << "one lose popup";
}

class LoseTest : public PopupTest {
protected:
    /// Opens the lose popup over a run that burst in LVL002 and leaves it one way.
    void Leave(const std::string& way, const char* choice, const char* screen) {
        game->curLevel = "LVL002";
        ASSERT_TRUE(Open(PopupNames::LOSE));
        EXPECT_TRUE(Paused());
        if (way == "back")
            h->PressBack();
        else
            ASSERT_TRUE(Tap(way == "retry" ? "PopupLose/btnRetry" : "PopupLose/btnHome"));
        ASSERT_TRUE(Idle());
        // A few more frames pass after the popup has closed, before the stack and the screen are
        // checked.
        h->Step(3);
        EXPECT_EQ(Choices(), (Lines{choice}));
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(h->CurrentScreen(), screen);
        // A ticker that outlived the popup would pause the game again within this wait.
        Wait(0.6f);
        EXPECT_FALSE(Paused()) << "the retried level and the home screen both run, and no ticker is left";
    }
};

TEST_F(LoseTest, RetryReloadsTheLevelTheBalloonBurstIn) {
    Leave("retry", "PopupLose:retry", ScreenNames::GAME);
    // The size is asserted first, so a missing event ends the test instead of indexing an empty
    // list.
    ASSERT_EQ(Named("level_start").size(), 1u);
    EXPECT_EQ(Named("level_start")[0].fields["level"], "LVL002");
}

TEST_F(LoseTest, HomeGoesHome) {
    Leave("home", "PopupLose:home", ScreenNames::HOME);
}

// The back key must report the home choice and land on the home screen, just as the button does.
TEST_F(LoseTest, BackGoesHomeInsteadOfLeavingTheRunPaused) {
    Leave("back", "PopupLose:home", ScreenNames::HOME);
}

} // namespace
