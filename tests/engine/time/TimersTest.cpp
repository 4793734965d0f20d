/*
 * Checks named calls, delayed calls, intervals and coroutine waits on the game clock and the real
 * clock, driven by engine steps of a chosen length. Callbacks made with Note record themselves and
 * Trace gives them in the order they ran, so one string checks both which calls ran and their
 * order. Destroying an owner ends its calls, while deactivating it does not. Scheduling runs
 * nothing by itself, so a test must step before it sees an effect.
 */
#include "TimeFixture.h"

#include "engine/core/Coroutine.h"
#include "engine/time/IntervalTimer.h"
#include "engine/time/Timers.h"

#include <map>
#include <stdexcept>

using namespace eng;
using timetest::Owner;
using timetest::TimeTest;

namespace {

using Scheduling = TimeTest;
using Invoke = TimeTest;

Routine WaitGame(std::map<std::string, int>& seen) {
    co_await WaitForSeconds{0.5f};
    ++seen["coroutine-game"];
}

Routine WaitReal(std::map<std::string, int>& seen) {
    co_await WaitForSecondsRealtime{0.5f};
    ++seen["coroutine-real"];
}

// Everything that waits, on both clocks, started while the game is paused: the real-time ones go on, the
// game-time ones stand still until the time scale is back.
TEST_F(Scheduling, TimeScaleZeroHoldsGameClockWaitsButNotRealOnes) {
    std::map<std::string, int> seen;
    auto count = [&seen](const char* what) { return [&seen, what] { ++seen[what]; }; };
    Owner* owner = MakeOwner();
    Time::SetTimeScale(0.0f);

    owner->StartCoroutine(WaitGame(seen));
    owner->StartCoroutine(WaitReal(seen));
    Timers::Invoke(owner, "LoadInterstitial", 0.5f, count("invoke-game"));
    Timers::Delay(0.5f, count("delay-game"), false);
    Timers::Delay(0.5f, count("delay-real"), true);
    Disposable gameTicks = IntervalTimer::Every(0.25f, count("interval-game"), false);
    Disposable realTicks = IntervalTimer::Every(0.25f, count("interval-real"), true);

    Run(8, 0.125); // one second of real time, no game time
    // A name enters the map only when counted, so the missing game entries show that none of them
    // ran. The real interval gives 1 s / 0.25 s = 4.
    EXPECT_EQ((std::map<std::string, int>{{"coroutine-real", 1}, {"delay-real", 1}, {"interval-real", 4}}),
              seen);

    Time::SetTimeScale(1.0f);
    Run(3, 0.125);
    // Indexing the map adds a zero entry for a missing name. The full comparison below still holds
    // because invoke-game is 1 by then.
    EXPECT_EQ(0, seen["invoke-game"]) << "0.375 s of game time is not yet 0.5";
    Run(1, 0.125);
    // Four frames at scale 1 add 0.5 s to both clocks: each single game wait fires once, the game
    // interval reaches 2 and the real one 4 + 2 = 6.
    EXPECT_EQ((std::map<std::string, int>{{"coroutine-game", 1},
                                          {"coroutine-real", 1},
                                          {"delay-game", 1},
                                          {"delay-real", 1},
                                          {"interval-game", 2},
                                          {"interval-real", 6},
                                          {"invoke-game", 1}}),
              seen);
}

TEST_F(Scheduling, CallsRunFromTheNextFrameInOrderOfDueTime) {
    Owner* owner = MakeOwner();
    Timers::Delay(0.25f, Note("late"));
    Timers::Delay(0.0f, Note("now"));
    Timers::Invoke(owner, "Early", 0.125f, Note("early"));
    Timers::Delay(0.25f, Note("late-second"));
    EXPECT_EQ(4u, Timers::PendingCount());
    // One 0.25 s frame makes all four due together, so the order comes from the due times 0, 0.125
    // and 0.25, and the tie at 0.25 keeps the order of scheduling.
    Run(1, 0.25);
    EXPECT_EQ("now early late late-second", Trace());
    EXPECT_EQ(0u, Timers::PendingCount());
}

TEST_F(Invoke, SameNameTwiceMakesTwoCallsAndCancelByNameStopsEveryOne) {
    Owner* owner = MakeOwner();
    Timers::Invoke(owner, "LoadRewardedAd", 0.25f, Note("first"));
    Timers::Invoke(owner, "LoadRewardedAd", 0.5f, Note("second"));
    Timers::Invoke(owner, "LoadBanner", 0.25f, Note("banner"));
    EXPECT_TRUE(Timers::IsInvoking(owner, "LoadRewardedAd"));

    Run(2, 0.125);
    EXPECT_EQ("first banner", Trace());
    EXPECT_TRUE(Timers::IsInvoking(owner, "LoadRewardedAd")) << "the second call is still pending";

    // Two calls now wait under this name: the second, due at 0.5 s, and this one, due at 0.375 s.
    // The four frames after the cancel reach 0.75 s, past both.
    Timers::Invoke(owner, "LoadRewardedAd", 0.125f, Note("third"));
    Timers::CancelInvoke(owner, "LoadRewardedAd");
    EXPECT_FALSE(Timers::IsInvoking(owner, "LoadRewardedAd"));
    Run(4, 0.125);
    EXPECT_EQ("first banner", Trace());
}

TEST_F(Invoke, CancelAllOfAnOwnerKeepsItsDelayedCallsAndOthersCalls) {
    Owner* owner = MakeOwner();
    Owner* other = MakeOwner("other");
    Timers::Invoke(owner, "A", 0.125f, Note("a"));
    Timers::InvokeRepeating(owner, "B", 0.125f, 0.125f, Note("b"));
    // The owner here only bounds the call's life; CancelInvoke(owner) takes the named calls and
    // leaves this one.
    Timers::Delay(0.125f, Note("delay"), false, owner);
    Timers::Invoke(other, "A", 0.125f, Note("other-a"));
    TimerHandle handle = Timers::Delay(0.125f, Note("cancelled-by-handle"));

    Timers::CancelInvoke(owner);
    handle.Cancel();
    EXPECT_FALSE(Timers::IsInvoking(owner));
    EXPECT_TRUE(Timers::IsInvoking(other));
    EXPECT_FALSE(handle.IsPending());
    Run(2, 0.125);
    EXPECT_EQ("delay other-a", Trace());
}

// Timed calls keep running while their object is inactive, as the game expects of them; a destroyed
// owner takes its calls (timed and delayed) with it.
TEST_F(Invoke, KeepsRunningOnInactiveOwnerAndDiesWithADestroyedOne) {
    Owner* inactive = MakeOwner("inactive");
    Owner* doomed = MakeOwner("doomed");
    Timers::Invoke(inactive, "Tick", 0.25f, Note("inactive-ran"));
    Timers::InvokeRepeating(doomed, "Tick", 0.25f, 0.25f, Note("doomed-ran"));
    Timers::Delay(0.25f, Note("doomed-delay-ran"), true, doomed);
    inactive->gameObject()->SetActive(false);
    // Takes effect at the end of the first frame, at 0.125 s, before the doomed calls fall due at
    // 0.25 s.
    Destroy(doomed->gameObject());

    Run(4, 0.125);
    EXPECT_EQ("inactive-ran", Trace());
    EXPECT_EQ(0u, Timers::PendingCount());
}

TEST_F(Invoke, RepeatingRunsAtMostOncePerFrameAndKeepsItsRhythm) {
    Owner* owner = MakeOwner();
    std::vector<long long> frames;
    Timers::InvokeRepeating(owner, "Steady", 0.25f, 0.25f,
                            [&frames] { frames.push_back(Time::frameCount()); });
    int fast = 0;
    // Eight frames make 1 s, room for about 20 periods of 0.05 s, yet this runs 8 times. The zero
    // period below keeps the same limit instead of looping within a frame.
    Timers::InvokeRepeating(owner, "Fast", 0.0f, 0.05f, [&fast] { ++fast; });
    int everyFrame = 0;
    Timers::InvokeRepeating(owner, "EveryFrame", 0.0f, 0.0f, [&everyFrame] { ++everyFrame; });

    Run(8, 0.125);
    EXPECT_EQ((std::vector<long long>{2, 4, 6, 8}), frames);
    EXPECT_EQ(8, fast) << "a period shorter than the frame fires once a frame, with no burst to catch up";
    EXPECT_EQ(8, everyFrame);
}

TEST_F(Invoke, AThrowingCallIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    Owner* owner = MakeOwner("AdsManager");
    // Both calls are due in the same frame, so the second runs only if the exception is caught
    // around this one call.
    Timers::Invoke(owner, "Boom", 0.0f, [] { throw std::runtime_error("kaboom"); });
    Timers::Invoke(owner, "After", 0.0f, Note("after"));
    Run(1, 0.125);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "kaboom (in Invoke \"Boom\" of AdsManager)"));
    EXPECT_EQ("after", Trace());
}

TEST_F(Invoke, ACallMayCancelItselfOrScheduleMore) {
    Owner* owner = MakeOwner();
    TimerHandle self;
    int runs = 0;
    // Captures self by reference because the handle is assigned only after the callback is built.
    // The first run comes in a later step, when self is set.
    self = Timers::InvokeRepeating(owner, "Once", 0.0f, 0.0f, [&] {
        ++runs;
        self.Cancel();
        Timers::Invoke(owner, "Next", 0.0f, Note("next"));
    });
    Run(3, 0.125);
    EXPECT_EQ(1, runs);
    EXPECT_EQ("next", Trace()) << "the call scheduled inside a pass runs in a later frame, once";
}

TEST_F(Invoke, WithoutAnOwnerNothingIsScheduled) {
    LogCapture log;
    TimerHandle h = Timers::Invoke(nullptr, "Orphan", 0.0f, Note("ran"));
    EXPECT_FALSE(h.IsPending());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invoke \"Orphan\""));
    Run(1, 0.125);
    EXPECT_EQ("", Trace());
}

} // namespace
