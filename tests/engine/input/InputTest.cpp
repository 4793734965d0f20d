/*
 * Drives the input system one engine frame at a time and compares what each frame shows, written
 * out as short text, with the expected sequence. Touches and keys come in by three routes: a
 * script whose lines start with a frame number, SDL events handed to FeedEvent, and InjectKey.
 * Input and Time are static and outlive a test's engine, so the fixture resets them around each
 * test. Commands and events go in before the step that should show them.
 */
#include "engine/input/Input.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace eng;

namespace {

// One frame's touches as text: "Began#0@270,400 Moved#1@..."; keys are checked separately.
std::string Frame(const std::vector<Touch>& touches = Input::touches()) {
    std::ostringstream out;
    for (const Touch& t : touches) {
        if (out.tellp() > 0)
            out << ' ';
        out << ToString(t.phase) << '#' << t.fingerId << '@' << t.position.x << ',' << t.position.y;
        if (t.deltaPosition != Vec2{})
            out << "d" << t.deltaPosition.x << ',' << t.deltaPosition.y;
    }
    return out.str();
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Input::Reset(); }

    void Start(const InputOptions& options = {}) { ASSERT_TRUE(InitInput(engine, options)); }
    /// Steps the engine frame by frame and returns what each frame saw.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            // touches() shows the latest frame only, so the text is taken after every single step;
            // element i belongs to step i + 1.
            engine.StepFrames(1);
            seen.push_back(Frame());
        }
        return seen;
    }

    Engine engine;
};

using Frames = std::vector<std::string>;

} // namespace

TEST_F(InputTest, ScriptedDragGoesThroughEveryPhase) {
    Start();
    ASSERT_TRUE(Input::LoadScriptText("# a drag with a pause in it\n"
                                      "1 down 270 400\n"
                                      "2 move 280 420\n"
                                      "5 up\n"));
    // The delta is the move since the previous frame, 280 - 270 and 420 - 400. Frames 3 and 4 have
    // no command, so the held finger is Stationary; an up without coordinates ends it at its last
    // position.
    EXPECT_EQ(Run(6), (Frames{"Began#0@270,400", "Moved#0@280,420d10,20", "Stationary#0@280,420",
                              "Stationary#0@280,420", "Ended#0@280,420", ""}));
    EXPECT_FALSE(Input::scriptPlaying());
}

TEST_F(InputTest, PressAndReleaseBeforeOneSnapshotAreSpreadOverTwoFrames) {
    Start();
    // A tap is a down and an up on one frame. A snapshot shows one phase per finger, so the up is
    // held back a frame; otherwise the press would never be seen as begun.
    ASSERT_TRUE(Input::LoadScriptText("1 tap 10 20\n"
                                      "3 down 5 5 finger 2\n"
                                      "3 up 6 6 finger 2\n"
                                      "6 key Escape\n"
                                      "8 keydown L\n"
                                      "8 keyup L\n"));
    Frames seen;
    std::vector<std::string> keys;
    for (int i = 0; i < 9; ++i) {
        engine.StepFrames(1);
        seen.push_back(Frame());
        std::string k;
        if (Input::GetBackKeyDown())
            k += "backDown ";
        if (Input::GetKey(KeyCode::Escape))
            k += "backHeld ";
        if (Input::GetKeyUp(KeyCode::Escape))
            k += "backUp ";
        if (Input::GetKeyDown(KeyCode::L))
            k += "LDown ";
        if (Input::GetKeyUp(KeyCode::L))
            k += "LUp ";
        keys.push_back(k);
    }
    EXPECT_EQ(seen, (Frames{"Began#0@10,20", "Ended#0@10,20", "Began#2@5,5", "Ended#2@6,6d1,1", "", "", "",
                            "", ""}));
    // The key command presses and releases by itself: Escape is down on frame 6 and up on frame 7.
    // The L pair is spread likewise.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "", "", "", "", "backDown backHeld ", "backUp ", "LDown ",
                                              "LUp "}));
}

TEST_F(InputTest, DragCommandMovesEveryFrameToItsEndPoint) {
    Start();
    ASSERT_TRUE(Input::LoadScriptText("1 drag 0 0 40 20 4\n"));
    // The last number is the count of moves: 40 / 4 and 20 / 4 give steps of 10,5. With one frame
    // for Began and one for Ended, a drag of 4 moves takes 6 frames.
    EXPECT_EQ(Run(6), (Frames{"Began#0@0,0", "Moved#0@10,5d10,5", "Moved#0@20,10d10,5", "Moved#0@30,15d10,5",
                              "Moved#0@40,20d10,5", "Ended#0@40,20"}));
}

TEST_F(InputTest, MultiTouchOffKeepsTheFirstFingerOnly) {
    InputOptions options;
    options.multiTouchEnabled = false;
    Start(options);
    // Frame 6 is the telling one: finger 2 moves with no tracked touch left, yet a move does not
    // start one; only the down of finger 3 does.
    ASSERT_TRUE(Input::LoadScriptText("1 down 10 10 finger 1\n"
                                      "2 down 50 50 finger 2\n"
                                      "3 move 60 60 finger 2\n"
                                      "4 up finger 1\n"
                                      "6 move 70 70 finger 2\n"
                                      "7 down 90 90 finger 3\n"));
    // The second finger never shows, not even after the first lifts; a finger put down later is tracked.
    EXPECT_EQ(Run(7), (Frames{"Began#1@10,10", "Stationary#1@10,10", "Stationary#1@10,10", "Ended#1@10,10",
                              "", "", "Began#3@90,90"}));
}

TEST_F(InputTest, WithMultiTouchOffANewFingerWaitsForTheFrameAfterTheLastOneLifts) {
    InputOptions options;
    options.multiTouchEnabled = false;
    Start(options);
    ASSERT_TRUE(Input::LoadScriptText("1 down 10 10 finger 1\n"
                                      "3 up finger 1\n"
                                      "3 down 30 30\n"
                                      "4 move 40 40\n"));
    // A finger not named is finger 0. It lands on frame 3, which still has to report finger 1 as
    // Ended, so its Began waits for frame 4 and takes that frame's position, 40,40, with no delta.
    EXPECT_EQ(Run(4), (Frames{"Began#1@10,10", "Stationary#1@10,10", "Ended#1@10,10", "Began#0@40,40"}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0)); // the button waited with its touch
}

TEST_F(InputTest, MultiTouchOnReportsEveryFingerOldestFirst) {
    Start();
    ASSERT_TRUE(Input::LoadScriptText("1 down 10 10 finger 1\n"
                                      "2 down 50 50\n"
                                      "3 move 60 60\n"));
    EXPECT_EQ(Run(3), (Frames{"Began#1@10,10", "Stationary#1@10,10 Began#0@50,50",
                              "Stationary#1@10,10 Moved#0@60,60d10,10"}));
    // Turning multi-touch off while both are down keeps the oldest.
    Input::SetMultiTouchEnabled(false);
    EXPECT_EQ(Run(1), (Frames{"Stationary#1@10,10"}));
}

TEST_F(InputTest, ScriptLinesThatCannotBeReadAreReportedAndSkipped) {
    Start();
    LogCapture log;
    // The bad lines each fail for their own reason: no frame number, unknown command, missing y,
    // unknown key, finger number out of range, zero moves, a word too many. The load returns false
    // but keeps the readable lines.
    EXPECT_FALSE(Input::LoadScriptText("1 down 1 2\n"
                                       "x down 1 2\n"
                                       "2 jump\n"
                                       "3 down 1\n"
                                       "4 key NoSuchKey\n"
                                       "5 down 1 2 finger 99\n"
                                       "6 drag 0 0 1 1 0\n"
                                       "7 up finger 0 extra\n"
                                       "8 up\n",
                                       "bad.txt"));
    for (const char* where :
         {"bad.txt:2:", "bad.txt:3:", "bad.txt:4:", "bad.txt:5:", "bad.txt:6:", "bad.txt:7:", "bad.txt:8:"})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, where)) << where;
    EXPECT_FALSE(log.Contains("bad.txt:1:"));
    EXPECT_FALSE(log.Contains("bad.txt:9:"));
    // The good lines still play.
    Frames seen = Run(9);
    // Index 0 is frame 1 and index 7 is frame 8, the two readable lines. The refused up on frame 7
    // must not have lifted the finger.
    EXPECT_EQ(seen[0], "Began#0@1,2");
    EXPECT_EQ(seen[7], "Ended#0@1,2");
}

TEST_F(InputTest, ScriptFileComesFromTheOptionsAndAMissingOneFails) {
    std::string path = ::testing::TempDir() + "input_script_test.txt";
    {
        // The block closes the stream, which writes the text out before InitInput reads the file.
        std::ofstream out(path);
        out << "2 down 3 4\n";
    }
    InputOptions options;
    options.scriptFile = path;
    Start(options);
    EXPECT_EQ(Run(2), (Frames{"", "Began#0@3,4"}));
    std::remove(path.c_str());

    LogCapture log;
    options.scriptFile = path;
    EXPECT_FALSE(InitInput(engine, options));
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
}

TEST_F(InputTest, SecondInitTakesOneSnapshotPerFrame) {
    Start();
    Start();
    Input::InjectKey(KeyCode::Space, true);
    engine.StepFrames(1);
    // A second snapshot in the same frame would have cleared the key-down.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

namespace {

// The type must match the union member filled in. A real mouse differs in which from the events
// SDL makes out of touches, which carry SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = 0; // no window: the screen size stands in
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

} // namespace

TEST_F(InputTest, MouseStandsInForTouchZeroThroughTheWindowMapping) {
    Start();
    // A letterbox that halves and shifts, then flips y into a 540x960 screen.
    Input::SetWindowMapping([](Vec2 w) { return Vec2{(w.x - 100.0f) * 0.5f, 960.0f - w.y * 0.5f}; });
    Input::FeedEvent(MouseMotion(300, 400)); // hover: no touch
    engine.StepFrames(1);
    EXPECT_EQ(Frame(), "");
    // The pointer is tracked without a press. The mapping gives (300 - 100) * 0.5 = 100 and 960 -
    // 400 * 0.5 = 760.
    EXPECT_EQ(Input::mousePosition(), (Vec2{100.0f, 760.0f}));

    Input::FeedEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 300, 400));
    engine.StepFrames(1);
    EXPECT_EQ(Frame(), "Began#0@100,760");
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    Input::FeedEvent(MouseMotion(320, 380));
    engine.StepFrames(1);
    // Window y grows downwards and screen y upwards, so going from 400 to 380 raises y by 10, from
    // 760 to 770.
    EXPECT_EQ(Frame(), "Moved#0@110,770d10,10");
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    Input::FeedEvent(MouseButton(SDL_MOUSEBUTTONUP, 320, 380));
    engine.StepFrames(1);
    EXPECT_EQ(Frame(), "Ended#0@110,770");
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, SdlFingersAreTouchesAndTheirMouseEchoIsNot) {
    Start();
    Input::SetScreenSize({500.0f, 1000.0f});
    Input::FeedEvent(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f));
    // SDL also reports the finger as a mouse press; that must not become a second touch.
    Input::FeedEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 250, 250, SDL_TOUCH_MOUSEID));
    engine.StepFrames(1);
    // SDL gives finger positions as fractions from the top left: x is 0.5 * 500 = 250 and y is (1
    // - 0.25) * 1000 = 750. SDL's id 42 is reported as finger 0, and 43 below as finger 1.
    EXPECT_EQ(Frame(), "Began#0@250,750");
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::FeedEvent(Finger(SDL_FINGERMOTION, 42, 0.6f, 0.25f));
    Input::FeedEvent(Finger(SDL_FINGERDOWN, 43, 0.1f, 0.9f));
    engine.StepFrames(1);
    EXPECT_EQ(Frame(), "Moved#0@300,750d50,0 Began#1@50,100");
}

TEST_F(InputTest, LosingFocusCancelsTouchesAndReleasesKeys) {
    Start();
    Input::FeedEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 950));
    Input::FeedEvent(Key(SDL_KEYDOWN, SDLK_a));
    engine.StepFrames(1);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::FeedEvent(focus);
    engine.StepFrames(1);
    // With no mapping set, y is flipped against the default height: 960 - 950 = 10. The cancelled
    // touch lasts one frame, like an ended one.
    EXPECT_EQ(Frame(), "Canceled#0@10,10");
    // No SDL_KEYUP was fed: the loss of focus itself releases the key.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetMouseButton(0));
    engine.StepFrames(1);
    EXPECT_EQ(Frame(), "");
}

TEST_F(InputTest, KeysFromTheWindowIgnoreRepeatsAndAndroidBackIsTheBackKey) {
    Start();
    Input::FeedEvent(Key(SDL_KEYDOWN, SDLK_AC_BACK));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetBackKeyDown());
    Input::FeedEvent(Key(SDL_KEYDOWN, SDLK_AC_BACK, true));
    engine.StepFrames(1);
    EXPECT_FALSE(Input::GetBackKeyDown());
    EXPECT_TRUE(Input::GetKey(Input::kBackKey));
    Input::FeedEvent(Key(SDL_KEYUP, SDLK_AC_BACK));
    // A down and up are spread over two frames only for the same key; Escape's release and F8's
    // press both show in this snapshot.
    Input::FeedEvent(Key(SDL_KEYDOWN, SDLK_F8));
    engine.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F8));
    EXPECT_TRUE(Input::anyKeyDown());
}

TEST_F(InputTest, ALayerOverTheGameTakesEveryFingerThatTouchesItUntilItLifts) {
    Start();
    bool covered = false;
    Input::SetTouchCapture([&] { return covered; });
    ASSERT_TRUE(Input::LoadScriptText("1 down 100 100 finger 1\n" // the game's finger, then the layer comes
                                      "2 key Escape\n"
                                      "3 down 200 200 finger 2\n" // down on the layer (its close button)
                                      "4 move 210 210 finger 2\n" // the layer has gone; still held
                                      "5 up finger 2\n"
                                      "5 up finger 1\n"
                                      "6 down 300 300 finger 3\n" // a new finger is the game's again
                                      "6 key Escape\n"));
    struct Step {
        bool covered;
        const char* game;
        const char* layer;
        bool back;
    };
    // On frame 2 the game sees its finger cancelled while the layer takes it over as Stationary,
    // and the Escape press is kept from the game. On frame 4 the layer is gone, but both fingers
    // stay with it until they lift on frame 5.
    const std::vector<Step> steps = {
        {false, "Began#1@100,100", "", false},
        {true, "Canceled#1@100,100", "Stationary#1@100,100", false},
        {true, "", "Stationary#1@100,100 Began#2@200,200", false},
        {false, "", "Stationary#1@100,100 Moved#2@210,210d10,10", false},
        {false, "", "Ended#1@100,100 Ended#2@210,210", false},
        {false, "Began#3@300,300", "", true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // The callback reads this variable during the step, so it is set first.
        covered = steps[i].covered;
        engine.StepFrames(1);
        EXPECT_EQ(Frame(), steps[i].game);
        EXPECT_EQ(Frame(Input::capturedTouches()), steps[i].layer);
        // This follows the callback alone: on frame 4 it is false although two captured fingers
        // are still down.
        EXPECT_EQ(Input::touchesCaptured(), steps[i].covered);
        EXPECT_EQ(Input::GetBackKeyDown(), steps[i].back) << "the back key goes down for the game";
    }
    // The callback refers to a local variable, so it is removed before that variable goes out of
    // scope.
    Input::SetTouchCapture(nullptr);
}

TEST(KeyCode, NamesMatchTheirKeysAndRoundTripCaseInsensitively) {
    // Two codes sharing a name would fail here, as a name leads back to one code only.
    for (int i = 0; i < kKeyCodeCount; ++i)
        EXPECT_EQ(KeyCodeFromName(ToString(KeyCode(i))), KeyCode(i)) << i;
    EXPECT_STREQ(ToString(KeyCode::Escape), "Escape");
    EXPECT_STREQ(ToString(KeyCode::F8), "F8");
    EXPECT_STREQ(ToString(KeyCode::Pause), "Pause");
    EXPECT_EQ(KeyCodeFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodeFromName("3"), KeyCode::Alpha3);
    EXPECT_EQ(KeyCodeFromName(""), KeyCode::None);
    EXPECT_EQ(KeyCodeFromName("Escapee"), KeyCode::None);
}

TEST(InputFacade, OutOfRangeTouchIsLoggedNotACrash) {
    Input::Reset();
    LogCapture log;
    // No touch exists after Reset, so index 0 is already out of range. The caller still gets a
    // touch, marked Canceled, and the log gets an error that names GetTouch.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GetTouch"));
}
