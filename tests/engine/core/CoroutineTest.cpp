/*
 * Tests when coroutines resume and what stops them. Each test starts routines of a Waiter
 * component, steps whole frames of 1/65 s and compares the trace, where Mark has written a name
 * and the frame number. A routine runs inside StartCoroutine up to its first wait, so work before
 * that wait carries frame 0 when no frame has been stepped. The scheduler's count shows whether
 * anything is still pending once an owner has been hidden, destroyed or told to stop.
 */
#include "CoreFixture.h"

#include "engine/core/Coroutine.h"

#include <cmath>

using namespace eng;
using coretest::Joined;
using coretest::Trace;

namespace {

using Coroutines = coretest::CoreTest;

// Writes into the trace when each of its waits ends, with the frame number.
class Waiter : public Component {
public:
    void Mark(const std::string& what) { Trace().push_back(what + "@" + std::to_string(Time::frameCount())); }

    Routine GameWait(float seconds) {
        co_await WaitForSeconds{seconds};
        Mark("game");
    }
    Routine RealWait(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        Mark("real");
    }
    // Counts once when started and once per frame it is resumed in, so n frames give n + 1 ticks.
    // It never ends by itself; something has to stop it.
    Routine Ticker() {
        while (true) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine UntilFlag() {
        co_await WaitUntil{[this] { return flag; }};
        Mark("until");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        Mark("end");
    }
    Routine Child() {
        Mark("child-start");
        co_await NextFrame{};
        Mark("child-end");
    }
    Routine Parent() {
        co_await Child();
        Mark("parent-after");
    }
    // Stops itself while its body is still running: the call returns and the body goes on to the
    // co_await, but it is not resumed from there, so "after" must not show up in the trace.
    Routine StopsItself() {
        Mark("before");
        StopAllCoroutines();
        co_await NextFrame{};
        Mark("after");
    }
    Routine HidesItself() {
        gameObject()->SetActive(false);
        co_await NextFrame{};
        Mark("after-hide");
    }

    int ticks = 0;
    bool flag = false;
};

Waiter* MakeWaiter() {
    return GameObject::Create("W")->AddComponent<Waiter>();
}

TEST_F(Coroutines, GameWaitsStandStillAtTimeScaleZeroWhileRealWaitsGoOn) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->GameWait(0.1f));
    w->StartCoroutine(w->RealWait(0.1f));
    w->StartCoroutine(w->Ticker());
    Time::SetTimeScale(0.0f);
    Frame(20); // 0.3 s of real time
    // Six frames make 6/65 = 0.092 s, short of 0.1; the seventh makes 0.108. Game time starts only
    // after the 20 paused frames, so its wait ends in frame 20 + 7 = 27.
    EXPECT_EQ(Joined(), "real@7") << "0.1 s of real time has passed in the 7th frame of 1/65 s";
    EXPECT_EQ(w->ticks, 21) << "frame waits go on while paused";
    EXPECT_EQ(Time::time(), 0.0);
    Time::SetTimeScale(1.0f);
    Frame(7);
    EXPECT_EQ(Joined(), "real@7 game@27");
    w->StopAllCoroutines();
}

TEST_F(Coroutines, PredicateAndEndOfFrameWaits) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->UntilFlag());
    w->StartCoroutine(w->EndOfFrame());
    bool endSeenBeforeDestroyPhase = false;
    // Runs in both frames and overwrites the flag each time, so the last answer is frame 2's: the
    // end-of-frame mark is there and the predicate wait is still pending.
    engine->AddHook(FramePhase::Destroy, [&] { endSeenBeforeDestroyPhase = Joined() == "end@1"; });
    Frame(2);
    EXPECT_TRUE(endSeenBeforeDestroyPhase);
    w->flag = true;
    Frame();
    EXPECT_EQ(Joined(), "end@1 until@3");
}

TEST_F(Coroutines, NestedRoutineRunsToItsEndFirst) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->Parent());
    EXPECT_EQ(Joined(), "child-start@0") << "a coroutine runs at once up to its first wait";
    Frame();
    EXPECT_EQ(Joined(), "child-start@0 child-end@1 parent-after@1");
    EXPECT_EQ(CoroutineScheduler::Get().Count(), 0u);
}

struct StopCase {
    const char* name;
    void (*stop)(Waiter*);
};

class CoroutineStop : public coretest::CoreTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CoroutineStop, OwnerGoingAwayStopsItsCoroutines) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->Ticker());
    w->StartCoroutine(w->GameWait(0.05f));
    Frame(2);
    // Two frames are 0.031 s, so the 0.05 s wait is still pending when the owner goes. The ten
    // frames that follow would be ample for it to end, which gives the empty trace its meaning.
    GetParam().stop(w);
    Frame(10);
    EXPECT_EQ(CoroutineScheduler::Get().Count(), 0u);
    EXPECT_EQ(Joined(), "");
}

const StopCase kStopCases[] = {
    {"Deactivated", [](Waiter* w) { w->gameObject()->SetActive(false); }},
    {"ParentDeactivated",
     [](Waiter* w) {
         GameObject* parent = GameObject::Create("Parent");
         w->transform()->SetParent(parent->transform());
         parent->SetActive(false);
     }},
    {"Destroyed", [](Waiter* w) { Destroy(w->gameObject()); }},
    {"ComponentDestroyed", [](Waiter* w) { Destroy(w); }},
    {"StopAll", [](Waiter* w) { w->StopAllCoroutines(); }},
};

INSTANTIATE_TEST_SUITE_P(Core, CoroutineStop, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(Coroutines, DisablingTheComponentAloneKeepsThemRunning) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->Ticker());
    w->SetEnabled(false);
    Frame(3);
    EXPECT_EQ(w->ticks, 4);
    w->StopAllCoroutines();
}

TEST_F(Coroutines, ACoroutineMayStopOrHideItsOwnOwnerBeforeItsFirstWait) {
    Waiter* w = MakeWaiter();
    w->StartCoroutine(w->StopsItself());
    Waiter* h = MakeWaiter();
    h->StartCoroutine(h->HidesItself());
    Frame(3);
    EXPECT_EQ(Joined(), "before@0");
    EXPECT_EQ(CoroutineScheduler::Get().Count(), 0u);
}

TEST_F(Coroutines, StopOneByHandle) {
    Waiter* w = MakeWaiter();
    CoroutineHandle ticker = w->StartCoroutine(w->Ticker());
    w->StartCoroutine(w->GameWait(0.05f));
    EXPECT_TRUE(ticker.IsRunning());
    w->StopCoroutine(ticker);
    EXPECT_FALSE(ticker.IsRunning());
    // The stopped ticker keeps the one tick from its start. The other wait goes on: 3/65 = 0.046 s
    // is too short, 4/65 = 0.062 s ends it in frame 4.
    Frame(5);
    EXPECT_EQ(w->ticks, 1);
    EXPECT_EQ(Joined(), "game@4");
}

TEST_F(Coroutines, InactiveOwnerCannotStartOne) {
    Waiter* w = MakeWaiter();
    w->gameObject()->SetActive(false);
    LogCapture log;
    CoroutineHandle h = w->StartCoroutine(w->Ticker());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

} // namespace
