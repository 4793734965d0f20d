// The navigator's contract: hook orders, the busy lock, the popup stack with its dim layers, cached scenes,
// close by name and the back key. Scenes are built in code by a scene loader, so each test sees exactly
// the hooks it causes.

#include "engine/ui/Navigator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The one record the tests judge by. Controllers in all scenes and the callbacks given by tests
// append to it, so the order between scenes can be compared as well as within one. It lives at
// file scope because the controllers know nothing of the fixture. SetUp empties it, and tests
// empty it again just before the step they want to look at.
std::vector<std::string> trace;

void Note(const std::string& line) {
    trace.push_back(line);
}

/// Records every hook as "Scene.Hook".
class TraceController : public NavigableController {
public:
    // The name has to arrive through the constructor: Awake already writes it into the trace.
    explicit TraceController(std::string name = {}) : scene(std::move(name)) {}
    std::string scene;
    /// The back key closes (the base game behaviour) or only records.
    bool backCloses = true;
    /// Requests to make from inside OnShow (a popup that opens another).
    std::string openFromShow;

    void Awake() override { Note(scene + ".Awake"); }
    void OnEnable() override { Note(scene + ".OnEnable"); }
    void Start() override { Note(scene + ".Start"); }
    void OnDisable() override { Note(scene + ".OnDisable"); }
    // Data must be a std::string, as any_cast throws for any other type. Without data the line is
    // just "P.OnSet", with data "P.OnSet(again)", and the random test reads its tokens back out of
    // the brackets.
    void OnSet(const std::any& data) override {
        Note(scene + ".OnSet" + (data.has_value() ? "(" + std::any_cast<std::string>(data) + ")" : ""));
    }
    void OnShow() override {
        Note(scene + ".OnShow");
        if (!openFromShow.empty()) {
            // Copied and cleared before the request goes out, so a later OnShow of the same cached
            // scene does not open the popup again.
            std::string next = openFromShow;
            openFromShow.clear();
            Navigator::Instance()->OpenPopup(next);
        }
    }
    void OnHide() override { Note(scene + ".OnHide"); }
    void OnFocus(bool f) override { Note(scene + ".OnFocus(" + (f ? "true" : "false") + ")"); }
    void OnKeyBack() override {
        Note(scene + ".OnKeyBack");
        // When this is switched off the key press is used up without an effect, which shows
        // whether it is passed on to a scene below.
        if (backCloses)
            Navigator::Instance()->Close();
    }
};

// Runs the real navigator on scenes that a loader builds on demand. A test asks for opens and
// closes, steps frames until the navigator is idle, then compares the trace, the popup stack, the
// dim layers and the lock. The helpers that open through the harness wait for the result, while
// calls on nav() just place a request.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        bgtest::HarnessOptions o;
        o.render = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        // Set before anything is opened. Capturing this is fine as long as the fixture outlives
        // the harness's use of the loader, which TearDown sees to by releasing the harness first.
        World::Get().SetSceneLoader([this](Scene&, const std::string& name) {
            // Returning false is how the loader reports a scene that does not exist. Such a name
            // is not counted as a load.
            if (name.empty() || name == "Missing")
                return false;
            ++loads[name];
            GameObject* root = GameObject::Create(name);
            // The depth tests look for this canvas below the root, since that is where the
            // navigator's depth offset is read back.
            GameObject* canvas = GameObject::Create("Canvas", root->transform(), true);
            canvas->AddComponent<Canvas>();
            root->AddComponent<TraceController>(name);
            return true;
        });
    }
    void TearDown() override { h.reset(); }

    Navigator& nav() { return *h->navigator(); }
    // Null when the scene is not loaded or its controller is of another type. The tests use the
    // result directly, so the scene has to be loaded by then.
    TraceController* Controller(const std::string& name) {
        return dynamic_cast<TraceController*>(nav().FindController(name));
    }
    /// The trace lines of one scene, in order.
    std::vector<std::string> Of(const std::string& scene) const {
        // The dot belongs to the prefix, so "S" does not pick up the lines of "ScreenGame". Lines
        // noted by callbacks under a scene's name, such as "P.on-activated", are included.
        std::vector<std::string> out;
        for (auto& l : trace)
            if (l.rfind(scene + ".", 0) == 0)
                out.push_back(l.substr(scene.size() + 1));
        return out;
    }
    // Position of the first match only, so clear the trace before looking for a hook that has run
    // before. An absent line gives -1, which compares lower than any real position.
    long Index(const std::string& line) const {
        auto it = std::find(trace.begin(), trace.end(), line);
        return it == trace.end() ? -1 : it - trace.begin();
    }
    // A failed ASSERT leaves only this helper. The test that called it carries on with its own
    // checks.
    void Idle() { ASSERT_TRUE(h->RunUntilIdle()); }
    /// Opens a screen and lets its Start hook run, so later traces hold only what the test causes.
    void Screen(const std::string& name) {
        ASSERT_TRUE(h->OpenScreen(name));
        h->Step(1);
        trace.clear();
    }

    std::unique_ptr<bgtest::ScreenHarness> h;
    // Counts real loads, so a scene served from the cache stays at 1. SetUp does not clear it, so
    // it adds up in tests that call SetUp more than once.
    std::map<std::string, int> loads;
};

using Lines = std::vector<std::string>;

// Shows the two shapes of a first open. A screen has no animation, so Start comes after OnShow. A
// popup animates for several frames, so Start falls between OnSet and the focus.
TEST_F(NavigatorTest, FirstOpenRunsTheHooksInTheContractOrder) {
    ASSERT_TRUE(h->OpenScreen("S"));
    h->Step(1);
    // A screen opens without animation: it has shown before its first frame starts it.
    EXPECT_EQ(Of("S"), (Lines{"Awake", "OnEnable", "OnSet", "OnFocus(true)", "OnShow", "Start"}));
    trace.clear();
    int activated = 0;
    nav().OpenPopup("P", std::string("data"), [&](NavigableController*) {
        ++activated;
        // Written under the popup's name, so the callback's place among the hooks can be checked
        // in the same list.
        Note("P.on-activated");
    });
    Idle();
    EXPECT_EQ(Of("P"), (Lines{"Awake", "OnEnable", "on-activated", "OnSet(data)", "Start", "OnFocus(true)",
                              "OnShow"}));
    EXPECT_EQ(activated, 1);
    // The screen below loses focus last, after the popup has shown.
    EXPECT_EQ(Of("S"), (Lines{"OnFocus(false)"}));
    EXPECT_GT(Index("S.OnFocus(false)"), Index("P.OnShow"));
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
    EXPECT_EQ(h->TopScene(), "P");
}

TEST_F(NavigatorTest, StartRunsWhileTheShowAnimationPlays) {
    Screen("S");
    nav().OpenPopup("P");
    // Stops at the first frame in which Start has run. Waiting until idle would run past the
    // stretch of animation this test is about.
    ASSERT_TRUE(h->RunUntil([&] { return Index("P.Start") >= 0; }, 60));
    // Started, still animating: no focus yet, the shield still up.
    EXPECT_EQ(Index("P.OnShow"), -1);
    // Input stays blocked and the lock stays held until the animation is over, not merely until
    // the scene has started.
    EXPECT_TRUE(nav().IsShieldRaised());
    EXPECT_TRUE(nav().IsBusy());
    Idle();
    EXPECT_FALSE(nav().IsShieldRaised());
}

TEST_F(NavigatorTest, LaterOpenAndCloseRunTheHooksInTheContractOrder) {
    Screen("S");
    // Opened without callbacks, so the close below has no deactivation callback to run.
    ASSERT_TRUE(h->OpenPopup("P"));
    trace.clear();
    nav().Close(false, [] { Note("close-callback"); });
    Idle();
    // The deactivation callback was given on the first open: none here, so just the hooks.
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    EXPECT_EQ(Of("S"), (Lines{"OnFocus(true)"}));
    // The callback of the close comes at the very end, when the scene below already has its focus
    // back. A callback may therefore count on the new top scene.
    EXPECT_GT(Index("close-callback"), Index("S.OnFocus(true)"));
    EXPECT_TRUE(h->PopupStack().empty());
    // Cached, deactivated, under the scenes root.
    GameObject* root = nav().FindScene("P");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(root->transform()->parent(), nav().ScenesRoot());

    trace.clear();
    nav().OpenPopup(
        "P", std::string("again"), [](NavigableController*) { Note("P.on-activated"); },
        [](NavigableController*) { Note("P.on-deactivated"); });
    Idle();
    // A cached scene gets neither Awake nor Start again. The activation callback now comes before
    // OnEnable, while on a first open it comes after, because loading itself awakens and enables
    // the scene.
    EXPECT_EQ(Of("P"), (Lines{"on-activated", "OnEnable", "OnSet(again)", "OnFocus(true)", "OnShow"}));
    EXPECT_EQ(loads["P"], 1) << "a cached scene is never loaded twice";

    trace.clear();
    nav().Close();
    Idle();
    // The deactivation callback runs while the scene is still enabled: after OnHide, before
    // OnDisable.
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "on-deactivated", "OnDisable"}));
}

TEST_F(NavigatorTest, ActivationCallbacksRunOncePerOpenAndNeverForALaterOne) {
    Screen("S");
    int a1 = 0, d1 = 0, a2 = 0;
    nav().OpenPopup(
        "P", {}, [&](NavigableController*) { ++a1; }, [&](NavigableController*) { ++d1; });
    Idle();
    nav().Close();
    Idle();
    // Opens the cached scene with a new activation callback and no deactivation callback. If the
    // old pair were still stored, a1 or d1 would reach 2.
    nav().OpenPopup("P", {}, [&](NavigableController*) { ++a2; });
    Idle();
    nav().Close();
    Idle();
    EXPECT_EQ(a1, 1);
    EXPECT_EQ(d1, 1) << "the first open's deactivation callback ran for the first close only";
    EXPECT_EQ(a2, 1);
    // Counts the bare line, as both opens pass empty data. It shows that there really were two
    // opens.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "P.OnSet"), 2);
}

TEST_F(NavigatorTest, SecondOpenOfAnAnimatingPopupWaitsForItToCloseThenOpensItAgain) {
    Screen("S");
    int opens = 0;
    auto count = [&](NavigableController*) { ++opens; };
    nav().OpenPopup("P", {}, count);
    // Three frames are enough for the open to begin and too few for its animation to end.
    h->Step(3);
    ASSERT_TRUE(nav().IsBusy()) << "the first open still animates";
    nav().OpenPopup("P", {}, count);
    // The first open ends; the second takes the lock, finds the popup open and waits for it to close.
    ASSERT_TRUE(h->RunUntil([&] { return Index("P.OnShow") >= 0; }, 60));
    // Many more frames pass without a change, so the second open is truly waiting and not just
    // slow.
    h->Step(30);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
    EXPECT_TRUE(nav().IsBusy()) << "the second open holds the lock while it waits";
    trace.clear();
    // This close has to get through although the waiting open holds the lock. If it queued like
    // other requests, each would wait for the other.
    nav().Close();
    Idle();
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
    // A full close followed by a full open from the cache, which is why neither Awake nor Start
    // appears.
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDisable", "OnEnable", "OnSet", "OnFocus(true)",
                              "OnShow"}));
    EXPECT_FALSE(nav().IsBusy());
    // The reopened popup uses a single dim layer: the one from its first time was given back.
    EXPECT_EQ(nav().VisibleDimLayers(), 1);
}

// Three requests compete here: P's open, a second open of P that waits, and Q behind them. The
// close that is let through must not release a lock that belongs to the waiting open, or Q could
// slip in first.
TEST_F(NavigatorTest, ACloseLetThroughByAWaitingOpenKeepsItsLock) {
    Screen("S");
    nav().OpenPopup("P");
    h->Step(3);
    nav().OpenPopup("P"); // will wait for P to close
    nav().OpenPopup("Q"); // queued behind both
    ASSERT_TRUE(h->RunUntil([&] { return Index("P.OnShow") >= 0; }, 60));
    h->Step(5);
    // Cleared after P's first show, so the P.OnShow found below is the one from its second open.
    trace.clear();
    nav().Close();
    Idle();
    // P opens again before Q gets the lock, so Q lands on top of it.
    EXPECT_EQ(h->PopupStack(), (Lines{"P", "Q"}));
    // The order of the stack alone would not show that Q's scene was left unloaded until P was
    // done.
    EXPECT_LT(Index("P.OnShow"), Index("Q.Awake"));
    EXPECT_EQ(nav().VisibleDimLayers(), 2);
}

// The open wants P closed before it goes on, and the close comes behind that open in the queue.
// Both must finish, the close first and then the open, which leaves P on the stack.
TEST_F(NavigatorTest, AnOpenOfAnOpenPopupAndACloseAskedForTogetherDoNotWaitForEachOther) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    int opens = 0;
    nav().OpenPopup("P", {}, [&](NavigableController*) { ++opens; });
    nav().Close();
    // The frame limit turns a deadlock into a failed test instead of a run that hangs.
    ASSERT_TRUE(h->RunUntilIdle(300)) << "neither request may wait for the other for ever";
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
}

TEST_F(NavigatorTest, CloseWithOnlyAScreenChangesNothingAndFreesTheLock) {
    Screen("S");
    trace.clear();
    bool called = false;
    // The callback reports a finished close. Nothing closes here, so it must not run, yet the
    // request still has to give up the lock.
    nav().Close(false, [&] { called = true; });
    Idle();
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(called);
    EXPECT_EQ(h->CurrentScreen(), "S");
    EXPECT_FALSE(nav().IsBusy());
    EXPECT_TRUE(h->OpenPopup("P")) << "the lock is free for the next request";
}

TEST_F(NavigatorTest, CloseFollowedByOpenScreenRunsTheCloseToItsEndFirst) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    trace.clear();
    // One handler, as the lose and quit popups do it.
    nav().Close();
    nav().OpenScreen("T");
    Idle();
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    // The close runs completely before the screen change starts, so S gets its focus back for a
    // moment.
    EXPECT_LT(Index("P.OnDisable"), Index("S.OnFocus(true)"));
    // S then gives that focus up again for T. Both lines are expected, since the two requests are
    // not merged into one.
    EXPECT_LT(Index("S.OnFocus(true)"), Index("S.OnFocus(false)"));
    // The old screen is switched off before the new one is even loaded.
    EXPECT_LT(Index("S.OnDisable"), Index("T.Awake"));
    EXPECT_EQ(h->CurrentScreen(), "T");
    EXPECT_TRUE(h->PopupStack().empty());
    EXPECT_EQ(nav().VisibleDimLayers(), 0);
}

// Two opens asked for in the same frame: the second may not load its scene before the first has
// shown.
TEST_F(NavigatorTest, RequestsAreServedInTheOrderTheirWaitsEnd) {
    Screen("S");
    nav().OpenPopup("P");
    nav().OpenPopup("Q");
    Idle();
    EXPECT_EQ(h->PopupStack(), (Lines{"P", "Q"}));
    EXPECT_LT(Index("P.OnShow"), Index("Q.Awake"));
    EXPECT_EQ(nav().VisibleDimLayers(), 2);
    // The offset is the popup's place on the stack, counted from 1, times the step, so P gets one
    // step and Q two, which draws Q above P.
    EXPECT_EQ(nav().FindScene("P")->GetComponentInChildren<Canvas>()->depthOffset, nav().depthSortingStep);
    EXPECT_EQ(nav().FindScene("Q")->GetComponentInChildren<Canvas>()->depthOffset,
              2 * nav().depthSortingStep);
}

TEST_F(NavigatorTest, ARequestFromInsideAHookIsQueuedBehindIt) {
    Screen("S");
    nav().OpenPopup("P");
    // One frame loads P, so that its controller can be found, while the animation still keeps
    // OnShow away. The next line has to be in place before OnShow runs.
    h->Step(1);
    Controller("P")->openFromShow = "Q";
    Idle();
    // The request comes from inside P's own open, while that open holds the lock, so it can only
    // be queued.
    EXPECT_EQ(h->PopupStack(), (Lines{"P", "Q"}));
    // P's open finishes (the screen loses focus) before Q is even loaded.
    EXPECT_LT(Index("S.OnFocus(false)"), Index("Q.Awake"));
    EXPECT_LT(Index("Q.OnShow"), Index("P.OnFocus(false)")) << "the popup below loses focus after Q shows";
}

TEST_F(NavigatorTest, BackKeyReachesTheTopPopupOnly) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    // P now ignores the key apart from noting it, so a press passed on to S would be the only
    // other thing in the trace.
    Controller("P")->backCloses = false;
    trace.clear();
    h->PressBack();
    Idle();
    EXPECT_EQ(trace, (Lines{"P.OnKeyBack"}));
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));

    Controller("P")->backCloses = true;
    h->PressBack();
    Idle();
    EXPECT_TRUE(h->PopupStack().empty());
    // With only the screen left the back key goes to the screen (whose close changes nothing).
    trace.clear();
    h->PressBack();
    Idle();
    // S asks to close itself, its default answer to the key. The navigator refuses to close the
    // last screen, so no hook follows.
    EXPECT_EQ(trace, (Lines{"S.OnKeyBack"}));
    EXPECT_EQ(h->CurrentScreen(), "S");
}

TEST_F(NavigatorTest, OpeningAPopupAlreadyOnTheStackIsRefused) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    // On the stack but not active (something switched its root off): the open can only refuse.
    nav().FindScene("P")->SetActive(false);
    // Cleared so that the warning found below can only come from the second open.
    h->log().Clear();
    nav().OpenPopup("P");
    Idle();
    // Waiting for P to close, as an open of an active top popup does, could go on without end
    // here, so the request ends with a warning and frees the lock.
    EXPECT_TRUE(h->log().Contains(LogLevel::Warning, "This popup was added to stack!"));
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
    EXPECT_FALSE(nav().IsBusy());
}

TEST_F(NavigatorTest, OpenScreenUnloadsWhatIsNotKeptAndKeepsTheScenes) {
    Screen("S");
    // The handle does not keep its object alive and turns false once the object is destroyed,
    // which a plain pointer could not tell.
    Handle<GameObject> loose = GameObject::Create("LooseObject");
    ASSERT_TRUE(h->OpenPopup("P"));
    trace.clear();
    ASSERT_TRUE(h->OpenScreen("T"));
    EXPECT_FALSE(loose) << "objects not kept across screen changes go with the empty scene";
    // P was still open when the screen changed, so it goes through its complete closing hooks
    // although nobody asked for it to close.
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    EXPECT_EQ(Of("S"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    EXPECT_NE(nav().FindScene("S"), nullptr);
    // Scenes are listed in the order they were first loaded. Closed ones stay in the list, since
    // they are kept for the next open.
    EXPECT_EQ(nav().LoadedScenes(), (Lines{"S", "P", "T"}));
    // Back to a cached screen: activated again, not loaded again.
    Screen("S");
    EXPECT_EQ(loads["S"], 1);
    // The same screen again changes nothing.
    ASSERT_TRUE(h->OpenScreen("S"));
    // Empty because Screen cleared the trace and the repeated open ran no hook, not even a focus
    // change.
    EXPECT_TRUE(trace.empty());
}

// The loader refuses this name. By then the request has taken the lock, so everything it set up
// has to be taken back: stack, dim, shield and lock.
TEST_F(NavigatorTest, AMissingSceneIsLoggedAndLeavesEverythingAsItWas) {
    Screen("S");
    h->log().Clear();
    nav().OpenPopup("Missing");
    Idle();
    EXPECT_TRUE(h->log().Contains(LogLevel::Error, "Missing"));
    EXPECT_TRUE(h->PopupStack().empty());
    EXPECT_EQ(nav().VisibleDimLayers(), 0);
    EXPECT_FALSE(nav().IsShieldRaised());
    EXPECT_TRUE(h->OpenPopup("P"));
}

// Covers both ways of not being open: first P has never been loaded, later it is cached but
// closed.
TEST_F(NavigatorTest, CloseByNameOfAPopupThatIsNotOpenChangesNothing) {
    Screen("S");
    trace.clear();
    nav().ClosePopup("P");
    Idle();
    ASSERT_TRUE(h->OpenPopup("P"));
    nav().Close();
    Idle();
    trace.clear();
    nav().ClosePopup("P");
    Idle();
    EXPECT_TRUE(trace.empty());
    // A close without a target may not stay in the queue, where it could hit a later open of P.
    EXPECT_EQ(nav().PendingRequests(), 0);
}

TEST_F(NavigatorTest, CloseByNameFromTheMiddleKeepsStackDepthsAndDimsConsistent) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    ASSERT_TRUE(h->OpenPopup("Q"));
    ASSERT_TRUE(h->OpenPopup("R"));
    trace.clear();
    nav().ClosePopup("Q");
    // Checked before a frame has run: the stack changes in the call itself, while Q's hooks and
    // animation follow later.
    EXPECT_EQ(h->PopupStack(), (Lines{"P", "R"})) << "off the stack at once";
    Idle();
    EXPECT_EQ(Of("Q"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    EXPECT_TRUE(Of("R").empty()) << "the top popup keeps its focus";
    // The dims follow the stack, so taking Q out gives up one of three layers although Q was not
    // on top.
    EXPECT_EQ(nav().VisibleDimLayers(), 2);
    // R moves from third place to second, so its offset drops from three steps to two. Left at
    // three, it would clash with the next popup opened.
    EXPECT_EQ(nav().FindScene("R")->GetComponentInChildren<Canvas>()->depthOffset,
              2 * nav().depthSortingStep);
    // The next open goes on top at depth 3.
    ASSERT_TRUE(h->OpenPopup("Q"));
    EXPECT_EQ(h->PopupStack(), (Lines{"P", "R", "Q"}));
    EXPECT_EQ(nav().VisibleDimLayers(), 3);
}

TEST_F(NavigatorTest, CloseByNameDuringTheOpenAnimationEndsThatOpenCleanly) {
    Screen("S");
    trace.clear();
    nav().OpenPopup("P");
    // Far enough for P to be loaded and animating, not far enough for it to have shown.
    h->Step(4);
    ASSERT_TRUE(nav().IsBusy());
    nav().ClosePopup("P");
    Idle();
    EXPECT_TRUE(h->PopupStack().empty());
    EXPECT_EQ(nav().VisibleDimLayers(), 0);
    EXPECT_FALSE(nav().IsShieldRaised());
    EXPECT_FALSE(nav().IsBusy());
    EXPECT_EQ(Index("P.OnShow"), -1) << "a popup taken away mid-open never shows";
    // S loses its focus at the end of P's open. That end was not reached, so S must see neither a
    // loss nor a gain.
    EXPECT_TRUE(Of("S").empty()) << "the screen never lost its focus";
    EXPECT_FALSE(nav().FindScene("P")->activeSelf());
    // The scene stays cached, so a scale left half way by the show animation would still be there
    // at the next open.
    EXPECT_EQ(nav().FindScene("P")->transform()->localScale(), (Vec2{1.0f, 1.0f}));
    EXPECT_TRUE(h->OpenPopup("P"));
}

TEST_F(NavigatorTest, CloseByNameOfTheTopPopupGivesFocusBack) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("P"));
    trace.clear();
    // True asks for a close without animation. The checks come before the next frame, because all
    // hooks must have run when the call returns.
    nav().ClosePopup("P", true);
    EXPECT_EQ(Of("P"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}))
        << "an immediate close ends in the call";
    EXPECT_EQ(Of("S"), (Lines{"OnFocus(true)"}));
    Idle();
}

TEST_F(NavigatorTest, ShieldAndDimBlockTapsOnTheScreenBelow) {
    Screen("S");
    nav().OpenPopup("P");
    // Early in the open both blockers are up: the shield over everything and the dim below the
    // popup.
    h->Step(2);
    EXPECT_TRUE(nav().IsShieldRaised());
    EXPECT_EQ(nav().VisibleDimLayers(), 1);
    Idle();
    EXPECT_FALSE(nav().IsShieldRaised());
    // Once the popup has shown, the shield is down so that the popup can be used, and the dim
    // alone keeps taps from the screen below.
    EXPECT_EQ(nav().VisibleDimLayers(), 1);
    nav().Close();
    Idle();
    EXPECT_EQ(nav().VisibleDimLayers(), 0);
}

TEST_F(NavigatorTest, AHookThatThrowsIsLoggedAndTheLockStillFrees) {
    struct Thrower : NavigableController {
        void OnShow() override { throw std::runtime_error("show failed"); }
    };
    // Replaces the fixture's loader, so S itself throws in OnShow, and P does after it. These
    // scenes have no canvas either, so an open has to manage without one.
    World::Get().SetSceneLoader([](Scene&, const std::string& name) {
        GameObject* root = GameObject::Create(name);
        root->AddComponent<Thrower>();
        return true;
    });
    Screen("S");
    EXPECT_TRUE(h->log().Contains(LogLevel::Exception, "show failed"));
    // Without this, one failing hook would block all later requests.
    EXPECT_FALSE(nav().IsBusy());
    EXPECT_TRUE(h->OpenPopup("P"));
}

// --- the request queue --------------------------------------------------------------------------------

TEST_F(NavigatorTest, ReopeningACoveredPopupIsRefusedAndLaterRequestsStillRun) {
    // The connectivity watch asks again for the no-internet popup while the revive popup covers it; the
    // revive popup then closes and the lose popup must still open.
    Screen("ScreenGame");
    ASSERT_TRUE(h->OpenPopup("PopupNoInternet"));
    ASSERT_TRUE(h->OpenPopup("PopupRevive"));
    h->log().Clear();
    trace.clear();
    // An open popup that is on top makes a second open wait, but one covered by another is refused
    // at once. Waiting would hold the lock until the lower popup closed, and the requests behind
    // it could not run.
    nav().OpenPopup("PopupNoInternet");
    ASSERT_TRUE(h->RunUntilIdle(60)) << "an open of a covered popup must not wait for it to close";
    EXPECT_TRUE(h->log().Contains(LogLevel::Warning, "This popup was added to stack!"));
    EXPECT_TRUE(trace.empty()) << "nothing of the refused open ran";
    nav().Close();
    nav().OpenPopup("PopupLose");
    ASSERT_TRUE(h->RunUntilIdle(120));
    // The refused request left nothing behind: the covered popup keeps its place and the new one
    // lands on it where the closed one was.
    EXPECT_EQ(h->PopupStack(), (Lines{"PopupNoInternet", "PopupLose"}));
    EXPECT_EQ(nav().VisibleDimLayers(), 2);
    EXPECT_FALSE(nav().IsBusy());
}

// Two closes overlap here, and each could hand the focus to the scene it finds below. Whatever the
// overlap, that scene must gain focus exactly once.
TEST_F(NavigatorTest, TheUncoveredSceneRegainsFocusOnce) {
    struct Case {
        const char* what;
        bool byNameImmediate;
        bool thenOpenScreen;
    };
    for (const Case& c : {Case{"A closed by name while B plays its close", false, false},
                          Case{"A closed by name at once while B plays its close", true, false},
                          Case{"A closed by name, then a screen opened", false, true}}) {
        SCOPED_TRACE(c.what);
        // Released before SetUp, because assigning a new harness there would build it while the
        // old one still existed. SetUp also clears the trace and installs the loader again.
        h.reset();
        SetUp();
        Screen("S");
        ASSERT_TRUE(h->OpenPopup("A"));
        if (!c.thenOpenScreen) {
            ASSERT_TRUE(h->OpenPopup("B"));
            trace.clear();
            nav().Close();
            h->Step(2);
            // B has already left the stack but still animates, so A counts as the top scene when
            // it is closed by name.
            ASSERT_EQ(h->PopupStack(), (Lines{"A"})) << "B plays its close";
            nav().ClosePopup("A", c.byNameImmediate);
        } else {
            trace.clear();
            nav().ClosePopup("A");
            nav().OpenScreen("T");
        }
        Idle();
        // With a screen change behind the close, T is the one to look at: S may gain focus in
        // between and lose it again.
        const std::string uncovered = c.thenOpenScreen ? "T" : "S";
        EXPECT_EQ(std::count(trace.begin(), trace.end(), uncovered + ".OnFocus(true)"), 1);
        EXPECT_EQ(h->TopScene(), uncovered);
        EXPECT_TRUE(h->PopupStack().empty());
    }
}

TEST_F(NavigatorTest, CloseByNameDropsOpensOfThatPopupStillWaiting) {
    // The three places a request can be in when the close by name arrives: just made, queued for
    // the lock, or holding the lock until its own popup closes.
    enum Waits { SameFrame, BehindAnotherOpen, ForItsEarlierOpenToClose };
    struct Case {
        const char* what;
        Waits waits;
        Lines stack;
    };
    for (const Case& c : {Case{"asked for in the same frame", SameFrame, {}},
                          Case{"waiting behind another open", BehindAnotherOpen, {"Q"}},
                          Case{"waiting for its earlier open to close", ForItsEarlierOpenToClose, {}}}) {
        SCOPED_TRACE(c.what);
        h.reset();
        SetUp();
        Screen("S");
        int activated = 0;
        auto count = [&](NavigableController*) { ++activated; };
        if (c.waits == BehindAnotherOpen)
            nav().OpenPopup("Q");
        if (c.waits == ForItsEarlierOpenToClose) {
            ASSERT_TRUE(h->OpenPopup("P"));
        }
        // Only this open has the counting callback, so the count stays at 0 even in the case where
        // P was opened before.
        nav().OpenPopup("P", {}, count);
        if (c.waits != SameFrame)
            h->Step(3);
        ASSERT_TRUE(nav().IsOpenOrWaiting("P"));
        // Taken before the close, since in the third case P's earlier open has already written one
        // such line.
        long onSets = std::count(trace.begin(), trace.end(), "P.OnSet");
        nav().ClosePopup("P");
        // True at once, without a frame in between: the close drops the waiting opens in the call
        // itself.
        EXPECT_FALSE(nav().IsOpenOrWaiting("P"));
        Idle();
        // Extra frames after idle, in case a dropped open would still come up late.
        h->Step(10);
        EXPECT_EQ(h->PopupStack(), c.stack);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "P.OnSet"), onSets) << "the waiting open never ran";
        EXPECT_EQ(activated, 0);
        EXPECT_FALSE(nav().IsShieldRaised());
    }
}

TEST_F(NavigatorTest, ASceneClosedByNameDuringAnOpenAboveItDoesNotLoseFocusAgain) {
    Screen("S");
    ASSERT_TRUE(h->OpenPopup("A"));
    nav().OpenPopup("B");
    // B is still on its way in. At the end of its open it takes the focus from the scene below,
    // which was A when the open began.
    h->Step(3);
    trace.clear();
    nav().ClosePopup("A");
    Idle();
    // A loses focus once, through its own close. A second OnFocus(false) here would mean that B's
    // open still remembered A.
    EXPECT_EQ(Of("A"), (Lines{"OnFocus(false)", "OnHide", "OnDisable"}));
    EXPECT_EQ(Of("B"), (Lines{"OnFocus(true)", "OnShow"}));
    EXPECT_EQ(h->PopupStack(), (Lines{"B"}));
}

TEST_F(NavigatorTest, AWaitingRequestCanBeCancelledARunningOneCannot) {
    Screen("S");
    Navigator::RequestId first = nav().OpenPopup("P");
    Navigator::RequestId second = nav().OpenPopup("Q");
    EXPECT_NE(first, second);
    EXPECT_TRUE(nav().IsOpenOrWaiting("Q"));
    EXPECT_TRUE(nav().IsOpenOrWaiting("S")) << "the current screen is open";
    EXPECT_FALSE(nav().IsOpenOrWaiting("R"));
    // Two frames take the first request out of the queue and into its open, while the second still
    // waits for the lock.
    h->Step(2);
    EXPECT_FALSE(nav().CancelRequest(first)) << "P is opening";
    EXPECT_TRUE(nav().CancelRequest(second));
    EXPECT_FALSE(nav().CancelRequest(second)) << "already gone";
    EXPECT_FALSE(nav().IsOpenOrWaiting("Q"));
    Idle();
    EXPECT_EQ(h->PopupStack(), (Lines{"P"}));
    // Cancelled before its turn, so the scene was not even loaded.
    EXPECT_EQ(loads.count("Q"), 0u);
    EXPECT_TRUE(nav().IsOpenOrWaiting("P"));
    // Returns how many waiting opens it dropped. P being open does not count, and it stays open.
    EXPECT_EQ(nav().CancelWaitingOpens("P"), 0) << "an open popup has no waiting open";
}

// Throws random mixes of opens, closes, back presses and screen changes at the navigator, lets it
// come to rest, and then checks rules that hold whatever the mix was. Particular hook orders are
// left to the tests above.
TEST_F(NavigatorTest, RandomRequestSequencesLeaveTheNavigatorConsistent) {
    const Lines popups{"P", "Q", "R"};
    const Lines screens{"S", "T"};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Names the seed in each failure, so that one sequence can be run again alone.
        SCOPED_TRACE("seed " + std::to_string(seed));
        h.reset();
        SetUp();
        Screen("S");
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must not be 0. The slight unevenness of the remainder does not
        // matter here.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::multiset<std::string> activated;
        int openCount = 0;
        for (int step = 0; step < 40; ++step) {
            // Of a hundred draws 38 open a popup, 20 close the top, 17 close by name, 13 press
            // back and 12 open a screen. Closes outnumber opens, so the stack keeps growing and
            // shrinking.
            int op = pick(100);
            if (op < 38) {
                // A token of its own for each open travels both as the data for OnSet and in the
                // activation callback, which ties the two together afterwards.
                std::string token = "o" + std::to_string(++openCount);
                nav().OpenPopup(popups[static_cast<size_t>(pick(3))], token,
                                [&activated, token](NavigableController*) { activated.insert(token); });
            } else if (op < 58) {
                // One close in four is immediate, so both kinds meet running animations.
                nav().Close(pick(4) == 0);
            } else if (op < 75) {
                nav().ClosePopup(popups[static_cast<size_t>(pick(3))], pick(4) == 0);
            } else if (op < 88) {
                h->PressBack();
            } else {
                nav().OpenScreen(screens[static_cast<size_t>(pick(2))]);
            }
            // Mostly 0 to 2 frames, so requests pile up in one frame or land in the middle of an
            // animation. One time in four it is up to 29, which gives longer animations a chance
            // to end.
            h->Step(pick(4) == 0 ? pick(30) : pick(3));
        }
        // An open of the top popup waits for it to close: a player's close lets it through.
        bool idle = false;
        for (int i = 0; i < 20 && !idle; ++i)
            if (!(idle = h->RunUntilIdle(120)))
                nav().Close();
        ASSERT_TRUE(idle);
        ASSERT_EQ(nav().PendingRequests(), 0);

        // The stack, the scenes' activity, the depths and the dims agree.
        const Lines stack = h->PopupStack();
        EXPECT_EQ(nav().VisibleDimLayers(), static_cast<int>(stack.size()));
        for (size_t i = 0; i < stack.size(); ++i) {
            GameObject* root = nav().FindScene(stack[i]);
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(root->activeSelf()) << stack[i];
            // True lets the search include inactive objects, so a wrongly inactive scene fails its
            // own check above and does not give a null pointer here.
            EXPECT_EQ(root->GetComponentInChildren<Canvas>(true)->depthOffset,
                      static_cast<int>(i + 1) * nav().depthSortingStep)
                << stack[i];
        }
        for (const std::string& name : nav().LoadedScenes()) {
            // Active scenes must be exactly the current screen and the popups on the stack. A
            // cached scene left active would still draw and run.
            bool open = name == h->CurrentScreen() || std::count(stack.begin(), stack.end(), name) > 0;
            EXPECT_EQ(nav().FindScene(name)->activeSelf(), open) << name;
        }

        // Every open that happened ran its own activation callback exactly once, and no other did.
        std::multiset<std::string> shown;
        for (const std::string& line : trace) {
            // Opens of screens carry no data, so they have no bracket and are passed over.
            auto at = line.find(".OnSet(");
            // The searched text is 7 characters long and the closing bracket is dropped as well:
            // in "P.OnSet(o3)" the match is at 1 and the length 11, so 11 - 1 - 8 = 2 characters
            // from position 8 give "o3".
            if (at != std::string::npos)
                shown.insert(line.substr(at + 7, line.size() - at - 8));
        }
        // Multisets keep repeats, so a callback that ran twice for one OnSet makes them differ.
        // Opens that were dropped or refused must be absent from both.
        EXPECT_EQ(activated, shown);
        for (const std::string& token : activated)
            EXPECT_EQ(activated.count(token), 1u) << token;

        // No scene gains focus it already holds, and at the end only the top scene holds it.
        std::map<std::string, bool> holds;
        // Replays the focus lines in order. The trace was cleared after S first opened, so S
        // enters the map with its first recorded change.
        for (const std::string& line : trace) {
            auto dot = line.find('.');
            std::string scene = line.substr(0, dot), hook = line.substr(dot + 1);
            if (hook == "OnFocus(true)") {
                EXPECT_FALSE(holds[scene]) << scene << " gained focus twice";
                holds[scene] = true;
            } else if (hook == "OnFocus(false)") {
                holds[scene] = false;
            }
        }
        // Two holders would mean a focus that was never taken back, and a top scene without it
        // would not react to its regained place.
        for (auto& [scene, has] : holds)
            EXPECT_EQ(has, scene == h->TopScene()) << scene;
    }
}

} // namespace
