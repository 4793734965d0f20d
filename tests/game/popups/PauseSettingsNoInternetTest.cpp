// The pause, quit and settings popups with their switches, and the no-internet popup with the connectivity
// watch.

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/platform/RecordingSystemIntents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Toggle.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupPause.h"
#include "tests/game/popups/PopupFixture.h"

using namespace popups;
using Lines = std::vector<std::string>;

namespace {

// Adds the one way these tests enter a pause: through the game screen's own button, so the popup
// opens as it would in play.
class PauseTest : public PopupTest {
protected:
    // The run is resumed first, so that Paused() at the end proves this press paused it and not a
    // state left by an earlier step. The game screen must be the current one with no popup open,
    // because the stack is compared with exactly one entry.
    void PauseFromTheButton() {
        game->ResumeGame();
        ASSERT_TRUE(Tap("ScreenGame/btnPause"));
        ASSERT_TRUE(Idle());
        ASSERT_EQ(Stack(), (Lines{PopupNames::PAUSE}));
        EXPECT_TRUE(Paused());
    }
};

// Walks each way out of the pause popup from one table: a case lists the presses, the choices the
// popups must post in order, and the screen and pause state left at the end. The back key has to
// post the same choice as the button it stands for, "resume" on the pause popup and "stay" on the
// quit popup.
TEST_F(PauseTest, ResumeHomeQuitAndBack) {
    struct Case {
        std::vector<const char*> steps;
        Lines choices;
        const char* screen;
        bool paused;
    };
    const Case cases[] = {
        {{"PopupPause/btnResume"}, {"PopupPause:resume"}, ScreenNames::GAME, false},
        {{"back"}, {"PopupPause:resume"}, ScreenNames::GAME, false},
        {{"PopupPause/btnHome", "PopupQuit/btnStay"}, {"PopupPause:home", "PopupQuit:stay"}, ScreenNames::GAME, false},
        {{"PopupPause/btnHome", "back"}, {"PopupPause:home", "PopupQuit:stay"}, ScreenNames::GAME, false},
        {{"PopupPause/btnHome", "PopupQuit/btnHome"}, {"PopupPause:home", "PopupQuit:quit"}, ScreenNames::HOME, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.front() + std::string(" ") + c.steps.back());
        // Choices() reads everything recorded so far, so without this a case would also see the
        // choices of the cases before it.
        events.clear();
        // The game screen may already be current, from the fixture or from a case that ended on
        // it, so a false from OpenScreen is accepted then. Only the last case ends on the home
        // screen.
        ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME) || h->CurrentScreen() == ScreenNames::GAME);
        PauseFromTheButton();
        for (const char* step : c.steps) {
            if (std::string(step) == "back")
                h->PressBack();
            else
                ASSERT_TRUE(Tap(step));
            ASSERT_TRUE(Idle());
            // The home button replaces the pause popup with the quit popup, so the stack holds one
            // entry and not two. The half second (33 frames) gives a late resume from the closing
            // pause popup time to show itself.
            if (std::string(step) == "PopupPause/btnHome") {
                EXPECT_EQ(Stack(), (Lines{PopupNames::QUIT}));
                Wait(0.5f);
                EXPECT_TRUE(Paused()) << "the run stays paused under the quit popup";
            }
        }
        EXPECT_EQ(Choices(), c.choices);
        EXPECT_TRUE(Stack().empty());
        EXPECT_EQ(h->CurrentScreen(), c.screen);
        // The state is read after a wait because a ticker that outlived its popup would set the
        // pause again some frames after the popup had gone.
        Wait(0.6f);
        EXPECT_EQ(Paused(), c.paused) << "no ticker pauses again";
    }
}

// Leaves the pause popup by a screen change instead of one of its own buttons. The first check
// shows that the home screen resumed the game; the one a second later shows that nothing paused it
// again.
TEST_F(PauseTest, AScreenOpenedOverThePausePopupEndsItsTicker) {
    PauseFromTheButton();
    h->navigator()->OpenScreen(ScreenNames::HOME);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(h->CurrentScreen(), ScreenNames::HOME);
    EXPECT_FALSE(Paused()) << "the home screen resumes the game";
    Wait(1.0f);
    EXPECT_FALSE(Paused()) << "the closed pause popup's ticker does not pause the home screen";
}

// Follows two switches from the press to the places that must agree with them: the toggle, the
// music output, the backdrop, UserInfo, the saved data and a second popup. The sound switch is
// left alone as the control, so a change that hits all switches fails here.
TEST_F(PauseTest, SwitchesActAtOnceShowTheirBackdropAndPersist) {
    PauseFromTheButton();
    auto* music = h->Find("PopupPause/toggleMusic")->GetComponent<eng::Toggle>();
    ASSERT_TRUE(music->isOn());
    EXPECT_FALSE(h->Find("PopupPause/toggleMusic")->GetComponentInChildren<eng::Image>(true) == nullptr);
    ASSERT_TRUE(Tap("PopupPause/toggleMusic"));
    ASSERT_TRUE(Tap("PopupPause/toggleVibrate"));
    EXPECT_FALSE(music->isOn());
    EXPECT_EQ(eng::AudioSystem::GetOutputVolume(eng::AudioSystem::kMusicOutput), 0.0f) << "silent at once";
    // Looks the backdrop up by path on each call and reads whether its image is enabled; it is
    // enabled for a switch that is off.
    auto backdrop = [&](const char* toggle) {
        return h->Find(std::string("PopupPause/") + toggle + "/Backdrop")->GetComponent<eng::Image>()->enabled();
    };
    EXPECT_TRUE(backdrop("toggleMusic")) << "the off backdrop shows";
    EXPECT_FALSE(backdrop("toggleSound"));
    EXPECT_FALSE(UserInfo::Instance().IsVibrateOn());
    GameData saved;
    // SaveData fills a fresh GameData, so the values checked come from UserInfo and not from what
    // the fixture loaded.
    UserInfo::Instance().SaveData(saved);
    EXPECT_EQ(saved.musicVolume, 0.0f);
    EXPECT_EQ(saved.soundVolume, 1.0f);
    EXPECT_FALSE(saved.isVibrateOn);
    h->PressBack();
    ASSERT_TRUE(Idle());

    // A later opening (here of the settings popup) shows the stored switches.
    ASSERT_TRUE(Open(PopupNames::SETTINGS));
    EXPECT_FALSE(h->Find("PopupSettings/toggleMusic")->GetComponent<eng::Toggle>()->isOn());
    EXPECT_FALSE(h->Find("PopupSettings/toggleVibrate")->GetComponent<eng::Toggle>()->isOn());
    EXPECT_TRUE(h->Find("PopupSettings/toggleSound")->GetComponent<eng::Toggle>()->isOn());
    EXPECT_EQ(h->Find("PopupSettings/btnPrivacy"), nullptr) << "no privacy button when consent needs none";
    EXPECT_FALSE(Paused()) << "the settings popup does not pause";
    // Clearing the calls just before the back key makes front() the first call caused by closing
    // the popup.
    ads->ClearCalls();
    h->PressBack();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Stack().empty());
    ASSERT_FALSE(ads->Calls().empty());
    EXPECT_EQ(ads->Calls().front(), "ShowInterstitial BtnClose_PopupSettings") << "the back key offers first";
}

// Vibration starts off. The first press turns it on and records nothing, the press on the sound
// switch records 150, and the press that turns vibration off records a second 150, since the
// setting was still on when that press began.
TEST_F(PauseTest, TheVibrationSwitchPulsesWithTheSettingAsItWasBeforeThePress) {
    auto haptics = std::make_unique<eng::RecordingHaptics>();
    // The platform takes ownership in the next line, so the raw pointer is kept to read the
    // pulses; it holds as long as this recorder stays installed.
    eng::RecordingHaptics* pulses = haptics.get();
    eng::Platform::SetHaptics(std::move(haptics));
    UserInfo::Instance().TurnOnVibrate(false);
    PauseFromTheButton();
    // Drops whatever opening the popup may have recorded, so that the counts below start from
    // zero.
    pulses->pulses.clear();
    ASSERT_TRUE(Tap("PopupPause/toggleVibrate"));
    EXPECT_TRUE(UserInfo::Instance().IsVibrateOn());
    EXPECT_TRUE(pulses->pulses.empty()) << "switching vibration on gives no pulse";
    ASSERT_TRUE(Tap("PopupPause/toggleSound"));
    EXPECT_EQ(pulses->pulses, (std::vector<int>{150})) << "the next press gives a light one";
    ASSERT_TRUE(Tap("PopupPause/toggleVibrate"));
    EXPECT_EQ(pulses->pulses, (std::vector<int>{150, 150})) << "switching it off still pulses";
}

class NoInternetTest : public PopupTest {
protected:
    // Puts a recorder in place of the system intents, so that the settings button leaves an entry
    // to compare. The platform owns it and `recording` merely points at it.
    void SetUp() override {
        PopupTest::SetUp();
        auto intents = std::make_unique<eng::RecordingSystemIntents>();
        recording = intents.get();
        eng::Platform::SetSystemIntents(std::move(intents));
    }
    eng::RecordingSystemIntents* recording = nullptr;
};

TEST_F(NoInternetTest, PausesIgnoresBackAndOpensTheSystemSettings) {
    game->ResumeGame();
    ASSERT_TRUE(Open(PopupNames::DISCONNECTED));
    EXPECT_TRUE(Paused());
    EXPECT_EQ(h->LabelText("PopupNoInternet/btnOpenSettings"), "OPEN SETTINGS");
    h->PressBack();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Lines{PopupNames::DISCONNECTED})) << "the back key cannot close it";
    ASSERT_TRUE(Tap("PopupNoInternet/btnOpenSettings"));
    EXPECT_EQ(recording->opened, (Lines{"settings"}));
    EXPECT_EQ(Stack(), (Lines{PopupNames::DISCONNECTED})) << "it stays until the network is back";
    // Neither the back key nor the settings button closes this popup, so the test closes it
    // through the navigator.
    h->navigator()->ClosePopup(PopupNames::DISCONNECTED);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(Paused()) << "alone, it resumes the run when it closes";
}

// Opens the no-internet popup over a popup that holds the run itself, once over pause and once
// over revive. Closing the upper one must leave the run paused.
TEST_F(NoInternetTest, ItResumesOnlyWhenNoOtherPopupHoldsTheRun) {
    for (const char* holder : {PopupNames::PAUSE, PopupNames::REVIVE}) {
        SCOPED_TRACE(holder);
        ASSERT_TRUE(Open(holder));
        ASSERT_TRUE(Open(PopupNames::DISCONNECTED));
        h->navigator()->ClosePopup(PopupNames::DISCONNECTED);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(Stack(), (Lines{holder}));
        EXPECT_TRUE(Paused()) << "the popup under it still holds the run";
        // A failed EXPECT above does not end the test, so the scale is set here to make the holder
        // close with game time stopped in either case.
        eng::Time::SetTimeScale(0.0f);
        // Each holder is closed in its own way, and the stack must be empty again before the next
        // one opens.
        if (std::string(holder) == PopupNames::PAUSE) {
            h->PressBack();
            ASSERT_TRUE(Idle());
        } else {
            ASSERT_TRUE(Tap("PopupRevive/btnRevive"));
            ASSERT_TRUE(Idle());
        }
        EXPECT_TRUE(Stack().empty());
    }
}

// Stays offline for 11 seconds with another popup on top, then goes online. A watch that looked at
// just the top popup would ask for a second one meanwhile, which would show as a pending request
// or as the logged warning.
TEST_F(NoInternetTest, TheWatchAsksOnceWhateverLiesOnTopAndClosesItWhenOnline) {
    eng::Platform::SetOfflineOverride(true);
    GlobalFunction::Instance()->CheckInternetConnection();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(Stack(), (Lines{PopupNames::DISCONNECTED}));
    // A popup on top of it (the pause popup here; the revive popup's offer would run out meanwhile).
    ASSERT_TRUE(Open(PopupNames::PAUSE));
    h->log().Clear();
    Wait(11.0f);
    // The stack is listed from the bottom up, so the pause popup, opened last, comes last.
    EXPECT_EQ(Stack(), (Lines{PopupNames::DISCONNECTED, PopupNames::PAUSE}));
    EXPECT_EQ(h->navigator()->PendingRequests(), 0) << "no open piles up behind the revive popup";
    EXPECT_FALSE(h->log().Contains(eng::LogLevel::Warning, "This popup was added to stack!"));
    eng::Platform::SetOfflineOverride(false);
    Wait(5.5f);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Stack(), (Lines{PopupNames::PAUSE})) << "the watch closed it from under the pause popup";
    EXPECT_TRUE(Paused()) << "the pause popup still holds the run";
}

} // namespace
