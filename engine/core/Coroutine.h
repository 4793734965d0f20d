#pragma once

#include "engine/core/Handle.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

class Component;

namespace detail {
struct CoroutineEntry;
}

/// A coroutine owned by a component: write a member returning `Routine` and `co_await` the waits below.
///     Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds{0.5f}; } }
///     StartCoroutine(Blink());
/// A Routine may also `co_await` another Routine, which then runs to its end first.
class Routine {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, NextFrame, GameTime, RealTime, Predicate, EndOfFrame };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        long long waitFrame = 0;
        double waitUntil = 0.0;
        std::function<bool()> predicate;
        bool predicateWhile = false;
        HandleType parent;
        detail::CoroutineEntry* entry = nullptr;

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(HandleType h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(HandleType h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle); }
    /// Hands the frame over (the scheduler owns it from then on).
    HandleType Release() {
        auto h = handle;
        handle = {};
        return h;
    }

    // Awaiting a nested routine runs it at once, in the same slot.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(HandleType awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    HandleType handle;
};

/// Resume in the next frame (the coroutine phase of the frame after this one).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};
/// Resume once this many seconds of game time have passed (stands still while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};
/// Resume once this many seconds of real time have passed.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};
/// Resume in the first frame the predicate holds (tested once a frame, from the next frame on).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::HandleType h) noexcept;
    void await_resume() const noexcept {}
};
/// Resume in the first frame the predicate no longer holds.
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::HandleType h) noexcept;
    void await_resume() const noexcept {}
};
/// Resume at the end of this frame, after rendering.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

/// Names one running coroutine, for StopCoroutine.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::uint64_t i) : id(i) {}
    std::uint64_t Id() const { return id; }
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    std::uint64_t id = 0;
};

/// Runs every component's coroutines; the frame loop calls Run once a frame and RunEndOfFrame after render.
class CoroutineScheduler {
public:
    static CoroutineScheduler& Get();

    CoroutineHandle Start(Component* owner, Routine routine);
    void Stop(const CoroutineHandle& handle);
    void StopAll(const Component* owner);
    /// Stops every coroutine of an owner that is gone or whose object is no longer active.
    void OnOwnerDeactivated(const Component* owner);
    bool IsRunning(std::uint64_t id) const;
    std::size_t Count() const;

    void Run(long long frame);
    void RunEndOfFrame(long long frame);
    /// Stops everything (tests, shutdown).
    void Clear();

    long long currentFrame = 0;

private:
    void Pass(bool endOfFrame, long long frame);
    /// Frees the frames of stopped and finished coroutines, unless a coroutine body is running.
    void Sweep();
    std::vector<std::unique_ptr<detail::CoroutineEntry>> entries;
    std::uint64_t nextId = 1;
    /// How many coroutine bodies are running (nested when one starts another).
    int depth = 0;
};

namespace detail {
struct CoroutineEntry {
    std::uint64_t id = 0;
    Handle<Component> owner;
    const Component* ownerRaw = nullptr;
    Routine::HandleType root;
    Routine::HandleType leaf;
    bool finished = false;
    bool failed = false;
};
} // namespace detail

} // namespace eng
