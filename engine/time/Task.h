#pragma once

#include "engine/core/Coroutine.h"
#include "engine/time/MainThread.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class Component;

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

/// Thrown inside a task coroutine that awaits a cancelled task; it ends that coroutine as cancelled, quietly.
class TaskCanceled : public std::exception {
public:
    const char* what() const noexcept override { return "the task was cancelled"; }
};

template <class T> class Task;
template <class T> class TaskSource;

namespace detail {

template <class T> struct TaskValue { using type = T; };
template <> struct TaskValue<void> { using type = std::monostate; };

/// Runs `work` on one of the shared worker threads (started on first use, joined at exit).
void RunOnWorker(std::function<void()> work);
/// Logs an exception that ended a task coroutine (one line; the caller of the task gets no message).
void LogTaskException(std::exception_ptr error);
std::string DescribeException(std::exception_ptr error);

/// Resumes a suspended coroutine once. Dropped without running (the engine shut down and the queue was
/// cleared), it frees the coroutine's frame instead, so a waiting coroutine never leaks.
class ResumeToken {
public:
    explicit ResumeToken(std::coroutine_handle<> h) : handle(h) {}
    ResumeToken(const ResumeToken&) = delete;
    ResumeToken& operator=(const ResumeToken&) = delete;
    ~ResumeToken() {
        if (handle)
            handle.destroy();
    }
    void Resume() {
        auto h = std::exchange(handle, {});
        if (h)
            h.resume();
    }

private:
    std::coroutine_handle<> handle;
};

/// The shared result of a task. Completed from any thread; continuations always run on the main thread.
template <class T> struct TaskState {
    using Value = typename TaskValue<T>::type;
    using Continuation = std::function<void(const std::shared_ptr<TaskState>&)>;

    mutable std::mutex mutex;
    TaskStatus status = TaskStatus::Running;
    std::optional<Value> value;
    std::exception_ptr error;
    std::vector<Continuation> continuations;

    TaskStatus Status() const {
        std::lock_guard lock(mutex);
        return status;
    }

    /// Completes once; later calls return false. The continuations are queued before the new status becomes
    /// visible, so whoever sees the task finished knows they are already on the main-thread queue.
    static bool Finish(const std::shared_ptr<TaskState>& self, TaskStatus s, std::optional<Value> v,
                       std::exception_ptr e) {
        std::lock_guard lock(self->mutex);
        if (self->status != TaskStatus::Running)
            return false;
        self->value = std::move(v);
        self->error = std::move(e);
        for (auto& c : self->continuations)
            MainThread::Post([self, c = std::move(c)] { c(self); });
        self->continuations.clear();
        self->status = s;
        return true;
    }

    static void AddContinuation(const std::shared_ptr<TaskState>& self, Continuation c) {
        std::lock_guard lock(self->mutex);
        if (self->status == TaskStatus::Running) {
            self->continuations.push_back(std::move(c));
            return;
        }
        MainThread::Post([self, c = std::move(c)] { c(self); });
    }
};

/// Completes its task as cancelled when the last producer lets go without completing it (a "broken
/// promise"), so that nothing waits for ever on work that was dropped.
template <class T> struct SourceGuard {
    std::shared_ptr<TaskState<T>> state;
    explicit SourceGuard(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    SourceGuard(const SourceGuard&) = delete;
    SourceGuard& operator=(const SourceGuard&) = delete;
    ~SourceGuard() { TaskState<T>::Finish(state, TaskStatus::Canceled, std::nullopt, nullptr); }
};

template <class T, class Promise> struct TaskReturn {
    void return_value(T v) {
        auto& p = static_cast<Promise&>(*this);
        TaskState<T>::Finish(p.state, TaskStatus::Succeeded, std::move(v), nullptr);
    }
};
template <class Promise> struct TaskReturn<void, Promise> {
    void return_void() {
        auto& p = static_cast<Promise&>(*this);
        TaskState<void>::Finish(p.state, TaskStatus::Succeeded, std::monostate{}, nullptr);
    }
};

template <class R> struct ThenResult { using type = R; };

} // namespace detail

/// The result of work that finishes later: a worker-thread job (Task<T>::Run), a callback-driven operation
/// (TaskSource), a delay (TaskDelay) or a coroutine that returns Task<T>:
///     Task<> ShowNotify(std::string message) {
///         ...
///         co_await TaskDelay(0.5f);          // real time
///         ...
///     }
/// A task coroutine starts at once and runs up to its first wait; it lives until it ends, whether or not
/// anyone keeps the Task. Whatever continues a task (Then, or the rest of a coroutine that awaits it) runs on
/// the main thread, in the Timers phase of the frame loop. An exception ends a task coroutine as faulted with
/// one log line; awaiting a faulted task rethrows its exception, awaiting a cancelled one throws
/// TaskCanceled.
template <class T = void> class Task {
public:
    using State = detail::TaskState<T>;
    using Value = typename State::Value;

    Task() = default;
    explicit Task(std::shared_ptr<State> s) : state(std::move(s)) {}

    /// False for a default-constructed task (no work behind it).
    bool IsValid() const { return state != nullptr; }
    TaskStatus Status() const { return state ? state->Status() : TaskStatus::Canceled; }
    /// Finished in any way (succeeded, faulted or cancelled).
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    /// The value of a succeeded task; a default value otherwise.
    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>> U Result() const {
        if (!state)
            return U{};
        std::lock_guard lock(state->mutex);
        return state->status == TaskStatus::Succeeded && state->value ? *state->value : U{};
    }
    /// The message of the exception that faulted it, or empty.
    std::string Error() const {
        if (!state)
            return {};
        std::exception_ptr e;
        {
            std::lock_guard lock(state->mutex);
            e = state->error;
        }
        return e ? detail::DescribeException(e) : std::string();
    }

    /// Runs `fn(task)` on the main thread once this task has finished, in whichever way; returns a task for
    /// what `fn` returns. An exception from `fn` faults the returned task.
    template <class F> auto Then(F fn) const -> Task<std::invoke_result_t<F, const Task&>> {
        using R = std::invoke_result_t<F, const Task&>;
        TaskSource<R> next;
        if (!state) {
            next.SetCanceled();
            return next.GetTask();
        }
        State::AddContinuation(state, [next, fn = std::move(fn)](const std::shared_ptr<State>& done) mutable {
            Task finished(done);
            try {
                if constexpr (std::is_void_v<R>) {
                    fn(finished);
                    next.SetResult();
                } else {
                    next.SetResult(fn(finished));
                }
            } catch (...) {
                next.SetException(std::current_exception());
            }
        });
        return next.GetTask();
    }

    /// Runs `work` on a worker thread; the task completes with its result (or its exception).
    template <class F> static Task Run(F work) {
        TaskSource<T> source;
        detail::RunOnWorker([source, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    source.SetResult();
                } else {
                    source.SetResult(work());
                }
            } catch (...) {
                source.SetException(std::current_exception());
            }
        });
        return source.GetTask();
    }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>> static Task FromResult(U value) {
        TaskSource<T> s;
        s.SetResult(std::move(value));
        return s.GetTask();
    }
    static Task Completed() {
        TaskSource<T> s;
        if constexpr (std::is_void_v<T>)
            s.SetResult();
        else
            s.SetResult(T{});
        return s.GetTask();
    }
    static Task FromError(const std::string& message) {
        TaskSource<T> s;
        s.SetException(std::make_exception_ptr(std::runtime_error(message)));
        return s.GetTask();
    }

    // --- Coroutine support --------------------------------------------------------------------------------

    struct promise_type : detail::TaskReturn<T, promise_type> {
        std::shared_ptr<State> state = std::make_shared<State>();

        promise_type() = default;
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;
        // A frame freed before it finished (the engine shut down while it waited) cancels its task.
        ~promise_type() { State::Finish(state, TaskStatus::Canceled, std::nullopt, nullptr); }

        Task get_return_object() { return Task(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() {
            std::exception_ptr e = std::current_exception();
            try {
                std::rethrow_exception(e);
            } catch (const TaskCanceled&) {
                State::Finish(state, TaskStatus::Canceled, std::nullopt, nullptr);
                return;
            } catch (...) {
            }
            detail::LogTaskException(e);
            State::Finish(state, TaskStatus::Faulted, std::nullopt, e);
        }
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const { return !state || state->Status() != TaskStatus::Running; }
        void await_suspend(std::coroutine_handle<> h) const {
            auto token = std::make_shared<detail::ResumeToken>(h);
            State::AddContinuation(state, [token](const std::shared_ptr<State>&) { token->Resume(); });
        }
        T await_resume() const {
            if (!state)
                throw TaskCanceled();
            std::unique_lock lock(state->mutex);
            switch (state->status) {
            case TaskStatus::Succeeded:
                if constexpr (std::is_void_v<T>)
                    return;
                else
                    return *state->value;
            case TaskStatus::Faulted: {
                auto e = state->error;
                lock.unlock();
                std::rethrow_exception(e);
            }
            default:
                throw TaskCanceled();
            }
        }
    };
    Awaiter operator co_await() const { return Awaiter{state}; }

private:
    std::shared_ptr<State> state;
};

/// The producing side of a task completed by a callback (an SDK's completion handler, an asset load):
///     TaskSource<bool> source;  sdk.Fetch([source](bool ok) { source.SetResult(ok); });  return
///     source.GetTask();
/// Complete it from any thread. When every copy is gone without completing it, the task is cancelled.
template <class T = void> class TaskSource {
public:
    using State = detail::TaskState<T>;

    TaskSource() : state(std::make_shared<State>()), guard(std::make_shared<detail::SourceGuard<T>>(state)) {}

    Task<T> GetTask() const { return Task<T>(state); }

    template <class U = T, class = std::enable_if_t<!std::is_void_v<U>>> bool SetResult(U value) const {
        return State::Finish(state, TaskStatus::Succeeded, std::move(value), nullptr);
    }
    template <class U = T, class = std::enable_if_t<std::is_void_v<U>>> bool SetResult() const {
        return State::Finish(state, TaskStatus::Succeeded, std::monostate{}, nullptr);
    }
    bool SetException(std::exception_ptr error) const {
        return State::Finish(state, TaskStatus::Faulted, std::nullopt, std::move(error));
    }
    bool SetError(const std::string& message) const {
        return SetException(std::make_exception_ptr(std::runtime_error(message)));
    }
    bool SetCanceled() const { return State::Finish(state, TaskStatus::Canceled, std::nullopt, nullptr); }

private:
    std::shared_ptr<State> state;
    std::shared_ptr<detail::SourceGuard<T>> guard;
};

/// A task that completes after `seconds` of real time (or game time with realTime false). With an owner, it
/// is cancelled when the owner is destroyed first, which ends a coroutine awaiting it quietly. Main thread
/// only.
Task<void> TaskDelay(float seconds, bool realTime = true, Component* owner = nullptr);
/// A task that completes in the next frame.
Task<void> TaskNextFrame();

/// A coroutine wait (for Routine coroutines of components) that resumes once the task has finished.
template <class T> WaitUntil WaitForTask(Task<T> task) {
    return WaitUntil{[task] { return task.IsCompleted(); }};
}

} // namespace eng
