#include "engine/time/Task.h"

#include "engine/core/Log.h"
#include "engine/time/Timers.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace eng {

namespace detail {

namespace {

/// A few threads that run Task::Run work. Pending work that never started when the process exits is dropped,
/// which cancels its tasks.
class WorkerPool {
public:
    ~WorkerPool() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            dropped.swap(jobs);
        }
        wake.notify_all();
        for (auto& t : threads)
            t.join();
    }

    void Submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            if (threads.empty()) {
                unsigned n = std::thread::hardware_concurrency();
                n = n < 2 ? 2 : (n > 4 ? 4 : n);
                for (unsigned i = 0; i < n; ++i)
                    threads.emplace_back([this] { Loop(); });
            }
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // The job catches its own exceptions (Task::Run completes the task with them).
            job();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    bool stopping = false;
};

} // namespace

void RunOnWorker(std::function<void()> work) {
    static WorkerPool pool;
    pool.Submit(std::move(work));
}

std::string DescribeException(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void LogTaskException(std::exception_ptr error) {
    Log::Exception(DescribeException(error), "task");
}

} // namespace detail

Task<void> TaskDelay(float seconds, bool realTime, Component* owner) {
    TaskSource<void> source;
    // If the call is dropped (its owner destroyed, or shutdown), the last copy of the source goes with it and
    // the task is cancelled.
    Timers::Delay(
        seconds, [source] { source.SetResult(); }, realTime, owner);
    return source.GetTask();
}

Task<void> TaskNextFrame() {
    return TaskDelay(0.0f, true, nullptr);
}

} // namespace eng
