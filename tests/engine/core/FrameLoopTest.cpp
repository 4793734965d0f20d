// The clocks and the frame loop: the real clock keeps to the wall clock whatever a frame lasts, the windowed
// loop turns window frames into fixed steps and draws once per window frame, and nothing a frame's work
// throws crosses Engine::Step.

#include "CoreFixture.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"

#include <cmath>
#include <string>

using namespace eng;

namespace {

using Clocks = coretest::CoreTest;

constexpr double kStep = 1.0 / 65.0;

// Counts what one window frame ran: Updates (steps) and Render phases (draws).
struct Counts {
    int updates = 0;
    int draws = 0;
};

class Counter : public Component {
public:
    Counts* counts = nullptr;
    void Update() override { ++counts->updates; }
};

class RealWaiter : public Component {
public:
    bool done = false;
    Routine Wait(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        done = true;
    }
};

TEST_F(Clocks, TheRealClockKeepsToTheWallClockWhateverAFrameLasts) {
    for (double seconds : {0.1, 0.5, 1.0, 3.0}) {
        SCOPED_TRACE(std::to_string(seconds) + " s");
        // One frame of that length, as a direct Step: real time in full, the game step capped.
        double real = Time::unscaledTime(), game = Time::time();
        engine->Step(seconds);
        EXPECT_DOUBLE_EQ(Time::unscaledTime() - real, seconds);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(seconds));
        EXPECT_DOUBLE_EQ(Time::time() - game, std::min(seconds, Time::kMaxGameStep));

        // One window frame of that length: fixed steps, as many as it holds up to the cap, drawn once.
        Counts counts;
        GameObject* go = GameObject::Create("Counter");
        go->AddComponent<Counter>()->counts = &counts;
        int hook = engine->AddHook(FramePhase::Render, [&] { ++counts.draws; });
        FrameLoop loop(*engine, kStep);
        engine->StepFrames(1); // starts the counter
        counts = {};
        real = Time::unscaledTime();
        game = Time::time();
        int steps = loop.Frame(seconds);
        int expected = std::min(static_cast<int>(std::floor(seconds / kStep + 1e-6)), loop.MaxStepsPerFrame());
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(counts.updates, expected);
        EXPECT_EQ(counts.draws, 1);
        EXPECT_NEAR(Time::unscaledTime() - real, seconds, 1e-9);
        EXPECT_NEAR(Time::time() - game, expected * kStep, 1e-9);
        EXPECT_FLOAT_EQ(Time::deltaTime(), static_cast<float>(kStep)) << "every step is the fixed step";
        engine->RemoveHook(hook);
        DestroyImmediate(go);
    }
}

TEST_F(Clocks, WindowFramesShorterThanAStepCarryTheirTimeIntoTheNext) {
    FrameLoop loop(*engine, kStep);
    int steps = 0;
    // 3 steps' worth in 10 window frames of 0.3 steps each.
    for (int i = 0; i < 10; ++i)
        steps += loop.Frame(0.3 * kStep);
    EXPECT_EQ(steps, 3);
    EXPECT_NEAR(Time::time(), 3 * kStep, 1e-9);
    // The clocks stand still between steps; at each step real time has caught up with the wall clock.
    EXPECT_NEAR(Time::unscaledTime(), 3 * kStep, 1e-9);
}

TEST_F(Clocks, ARealTimeWaitEndsOnTimeAcrossAStall) {
    GameObject* go = GameObject::Create("Waiter");
    auto* waiter = go->AddComponent<RealWaiter>();
    waiter->StartCoroutine(waiter->Wait(2.0f));
    FrameLoop loop(*engine, kStep);
    // Half a second of smooth frames, then the process stalls for 2.5 s (a debugger, a dragged window).
    for (int i = 0; i < 32; ++i)
        loop.Frame(kStep);
    ASSERT_FALSE(waiter->done);
    double game = Time::time();
    loop.Frame(2.5);
    EXPECT_TRUE(waiter->done) << "3 s of real time have passed";
    EXPECT_NEAR(Time::unscaledTime(), 32 * kStep + 2.5, 1e-6);
    EXPECT_LE(Time::time() - game, 0.25 + 1e-9) << "the game is not flung forward";
}

TEST_F(Clocks, HeadlessFramesAreExactlyOneFixedStepEach) {
    engine->StepFrames(130);
    EXPECT_EQ(Time::frameCount(), 130);
    EXPECT_NEAR(Time::time(), 2.0, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
}

// --- throws ---------------------------------------------------------------------------------------------

struct NotAnException {
    int code = 7;
};

class ThrowsInUpdate : public Component {
public:
    void Update() override { throw NotAnException{}; }
};

class MakesAThrowerInUpdate : public Component {
public:
    class Thrower : public Component {
    public:
        void Awake() override { throw 42; }
    };
    void Update() override {
        if (!made)
            GameObject::Create("Made")->AddComponent<Thrower>();
        made = true;
    }
    bool made = false;
};

class ThrowingWait : public Component {
public:
    Routine Wait() {
        co_await WaitUntil{[]() -> bool { throw NotAnException{}; }};
    }
};

TEST_F(Clocks, AThrowOfAnyTypeStaysInsideTheFrame) {
    enum Where { FrameHook, UpdateHook, AwakeDuringAFrame, WaitPredicate };
    for (Where where : {FrameHook, UpdateHook, AwakeDuringAFrame, WaitPredicate}) {
        SCOPED_TRACE(static_cast<int>(where));
        TearDown();
        SetUp();
        LogCapture log;
        int hook = 0;
        GameObject* go = GameObject::Create("Source");
        switch (where) {
        case FrameHook:
            hook = engine->AddHook(FramePhase::Timers, [] { throw NotAnException{}; }, "thrower");
            break;
        case UpdateHook:
            go->AddComponent<ThrowsInUpdate>();
            break;
        case AwakeDuringAFrame:
            go->AddComponent<MakesAThrowerInUpdate>();
            break;
        case WaitPredicate: {
            auto* w = go->AddComponent<ThrowingWait>();
            w->StartCoroutine(w->Wait());
            break;
        }
        }
        Handle<GameObject> doomed = GameObject::Create("Doomed");
        int lateHooks = 0;
        engine->AddHook(FramePhase::EndOfFrame, [&] { ++lateHooks; });
        // Marked before the frame: the destroy flush at its end must still run.
        Destroy(doomed.Get());
        EXPECT_NO_THROW(engine->StepFrames(2));
        EXPECT_TRUE(log.Contains(LogLevel::Exception, "unknown exception"));
        EXPECT_FALSE(World::Get().FrameRunning()) << "the frame flag is cleared";
        EXPECT_EQ(lateHooks, 2) << "the rest of each frame ran";
        EXPECT_FALSE(doomed) << "the destroy flush ran";
        if (hook)
            engine->RemoveHook(hook);
    }
}

// A hook may change the hook lists while its phase runs: the phase calls the hooks it had when it began, so
// one removed meanwhile (itself or a later one) still runs this time and never again, one added runs from
// the phase's next run, and a phase begun after the removal (even inside the running one) leaves it out.
TEST_F(Clocks, HooksChangedWhileTheirPhaseRunsTakeEffectFromThePhasesNextRun) {
    std::string ran;
    int self = 0, later = 0, saves = 0;
    bool changed = false;
    self = engine->AddHook(FramePhase::Timers, [&] {
        ran += "A";
        if (changed)
            return;
        changed = true;
        engine->RemoveHook(self);
        engine->RemoveHook(later);
        engine->RemoveHook(saves);
        // Pause runs the Saves phase at once: the hook just removed from it is left out there.
        engine->Pause(true);
        engine->Pause(false);
        // Many more, so the list the phase walks grows while it runs.
        for (int i = 0; i < 40; ++i)
            engine->AddHook(FramePhase::Timers, [&] { ran += "n"; });
        engine->AddHook(FramePhase::Tweens, [&] { ran += "T"; });
    });
    later = engine->AddHook(FramePhase::Timers, [&] { ran += "B"; });
    saves = engine->AddHook(FramePhase::Saves, [&] { ran += "S"; });
    engine->StepFrames(1);
    EXPECT_EQ(ran, "ABT");
    ran.clear();
    engine->StepFrames(1);
    EXPECT_EQ(ran, std::string(40, 'n') + "T");
}

} // namespace
