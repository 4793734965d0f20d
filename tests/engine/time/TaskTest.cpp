/*
 * Checks tasks, their continuations, coroutines that wait, and the queue that brings work back to
 * the main thread. A worker may finish at any moment, but what waits for it goes on while the test
 * steps the engine. Tasks end completed, faulted or cancelled, and the tests look at each ending.
 * Only the tests that use Task::Run have to poll with StepUntil; the others count frames exactly.
 */
#include "TimeFixture.h"

#include "engine/time/MainThread.h"
#include "engine/time/Task.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace eng;
using timetest::Owner;
using timetest::TimeTest;

namespace {

using Tasks = TimeTest;
using MainThreadQueue = TimeTest;

/// Steps frames until `done` holds (worker threads finish on their own schedule); false after ~5 s.
template <class F> bool StepUntil(Engine& engine, F done) {
    // Each pass adds 0.01 s of engine time but sleeps at least 1 ms of real time, so 5000 passes
    // give a worker 5 s or more. The check after the loop catches work finished by the last step.
    for (int i = 0; i < 5000; ++i) {
        if (done())
            return true;
        engine.Step(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(Tasks, WorkerResultsContinueOnTheMainThreadDuringTheTimersPhase) {
    const auto mainId = std::this_thread::get_id();
    // Written by the worker without a lock. The test reads it only after the continuation has
    // completed, and that follows the worker's end.
    std::thread::id workerId;
    std::thread::id continuationId;
    int seen = 0;
    Task<int> work = Task<int>::Run([&workerId] {
        workerId = std::this_thread::get_id();
        return 42;
    });
    Task<void> after = work.Then([&](const Task<int>& t) {
        continuationId = std::this_thread::get_id();
        seen = t.Result();
    });

    ASSERT_TRUE(StepUntil(*engine, [&] { return after.IsCompleted(); }));
    EXPECT_NE(mainId, workerId);
    EXPECT_EQ(mainId, continuationId);
    EXPECT_EQ(42, seen);
    EXPECT_TRUE(work.IsCompletedSuccessfully());
    EXPECT_TRUE(after.IsCompletedSuccessfully());
}

TEST_F(Tasks, AFaultIsSeenByTheContinuationAndAFaultingContinuationFaultsItsTask) {
    // The return type is spelled out because a body that only throws would deduce void, which does
    // not fit a Task<int>.
    Task<int> failing = Task<int>::Run([]() -> int { throw std::runtime_error("fetch failed"); });
    std::string outcome;
    Task<int> next = failing.Then([&outcome](const Task<int>& t) -> int {
        outcome = t.IsFaulted() ? "faulted: " + t.Error() : "ok";
        throw std::runtime_error("handler failed");
    });
    ASSERT_TRUE(StepUntil(*engine, [&] { return next.IsCompleted(); }));
    EXPECT_EQ("faulted: fetch failed", outcome);
    EXPECT_TRUE(next.IsFaulted());
    EXPECT_EQ("handler failed", next.Error());
    // Result on a faulted task gives 0 here instead of throwing.
    EXPECT_EQ(0, next.Result());
}

TEST_F(Tasks, ACompletionSourceCompletesOnceAndADroppedOneCancels) {
    TaskSource<std::string> source;
    Task<std::string> task = source.GetTask();
    EXPECT_TRUE(source.SetResult("first"));
    EXPECT_FALSE(source.SetResult("second"));
    EXPECT_FALSE(source.SetError("late"));
    EXPECT_EQ("first", task.Result());

    Task<int> orphan;
    {
        TaskSource<int> dropped;
        orphan = dropped.GetTask();
    }
    EXPECT_TRUE(orphan.IsCanceled()) << "work that was dropped must not leave anyone waiting for ever";
    EXPECT_TRUE(Task<int>().IsCanceled());
}

// The toast and the connectivity watch are coroutines whose waits are real-time delays.
Task<int> Countdown(std::vector<std::string>& steps) {
    // Runs inside the call itself, before the first wait, hence frame 0. The 0.25 s delay then
    // takes two frames of 0.125 s, the already finished task costs no frame, and the next-frame
    // wait ends in frame 3.
    steps.push_back("start@" + std::to_string(Time::frameCount()));
    co_await TaskDelay(0.25f);
    steps.push_back("after-delay@" + std::to_string(Time::frameCount()));
    int inner = co_await Task<int>::FromResult(5);
    co_await TaskNextFrame();
    steps.push_back("next-frame@" + std::to_string(Time::frameCount()));
    co_return inner * 2;
}

TEST_F(Tasks, CoroutineTasksRunToTheFirstWaitAtOnceAndWaitOnRealTime) {
    Time::SetTimeScale(0.0f);
    std::vector<std::string> steps;
    Task<int> task = Countdown(steps);
    EXPECT_EQ((std::vector<std::string>{"start@0"}), steps);
    Run(2, 0.125);
    EXPECT_EQ((std::vector<std::string>{"start@0", "after-delay@2"}), steps);
    EXPECT_FALSE(task.IsCompleted());
    Run(1, 0.125);
    EXPECT_EQ((std::vector<std::string>{"start@0", "after-delay@2", "next-frame@3"}), steps);
    EXPECT_EQ(10, task.Result());
}

Task<> GuardedToast(Component* owner, bool& finished) {
    co_await TaskDelay(0.25f, true, owner);
    finished = true;
}

Task<> Throws() {
    co_await TaskNextFrame();
    throw std::runtime_error("top scene has no canvas");
}

TEST_F(Tasks, AnOwnedDelayEndsItsCoroutineQuietlyAndAnErrorEndsOnlyThatTask) {
    LogCapture log;
    Owner* owner = MakeOwner();
    bool finished = false;
    Task<> toast = GuardedToast(owner, finished);
    Task<> broken = Throws();
    DestroyImmediate(owner->gameObject());
    // 0.375 s is past the toast's 0.25 s, so an unset flag means cancelled, not merely early.
    Run(3, 0.125);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(toast.IsCanceled());
    EXPECT_EQ(1, log.Count(LogLevel::Exception)) << "only the real error is logged, not the cancellation";
    EXPECT_TRUE(broken.IsFaulted());
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "top scene has no canvas (in task)"));
}

// Lives in a coroutine's frame and reports through the pointer when that frame is destroyed, so
// the bool must outlive the coroutine.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Task<> WaitsForever(bool* destroyed) {
    Sentinel s{destroyed};
    co_await TaskDelay(1000.0f);
}

TEST_F(Tasks, ShuttingTheEngineDownFreesCoroutinesThatStillWait) {
    bool destroyed = false;
    Task<> task = WaitsForever(&destroyed);
    Run(1, 0.125);
    EXPECT_FALSE(destroyed);
    engine.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(0u, MainThread::PendingCount());
}

TEST_F(Tasks, RoutinesCanWaitForATask) {
    Owner* owner = MakeOwner();
    TaskSource<> source;
    bool resumed = false;
    // The task and the flag are passed as parameters, which the coroutine frame keeps. Captures
    // would live in the lambda object, which is gone once this statement ends while the coroutine
    // still waits.
    owner->StartCoroutine([](Task<> t, bool& flag) -> Routine {
        co_await WaitForTask(t);
        flag = true;
    }(source.GetTask(), resumed));
    Run(2, 0.125);
    EXPECT_FALSE(resumed);
    source.SetResult();
    Run(1, 0.125);
    EXPECT_TRUE(resumed);
}

TEST_F(MainThreadQueue, PostsFromOtherThreadsRunOnTheMainThreadInOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<int>> received(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &received, &offMain] {
            for (int i = 0; i < kEach; ++i)
                MainThread::Post([t, i, &received, &offMain] {
                    if (!MainThread::IsMainThread())
                        ++offMain;
                    // Needs no lock: the posts run one after another on the main thread, and
                    // received got its full size before any thread started.
                    received[t].push_back(i);
                });
        });
    for (auto& th : threads)
        th.join();
    // Exact only because the threads are joined first: 4 * 200 = 800 posts, none of them run yet.
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kEach), MainThread::PendingCount());

    Run(1, 0.125);
    EXPECT_EQ(0, offMain.load());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(static_cast<std::size_t>(kEach), received[t].size());
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(i, received[t][i]);
    }
}

// The inner post arrives while frame 1 drains the queue. If the same pass also ran it, work that
// posts itself again could hold the frame for ever.
TEST_F(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    MainThread::Post([this] {
        trace.push_back("first@" + std::to_string(Time::frameCount()));
        MainThread::Post([this] { trace.push_back("second@" + std::to_string(Time::frameCount())); });
    });
    Run(2, 0.125);
    EXPECT_EQ("first@1 second@2", Trace());
}

} // namespace
