#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Component;

/// Names one scheduled call (a timed call or a delayed call), for cancelling it.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::uint64_t id) : timerId(id) {}

    std::uint64_t Id() const { return timerId; }
    /// True until a one-shot call has run, or the call was cancelled or its owner destroyed.
    bool IsPending() const;
    void Cancel() const;
    explicit operator bool() const { return IsPending(); }

private:
    std::uint64_t timerId = 0;
};

/// Timed calls by name and delayed calls, on game or real time. They run in the frame loop's Coroutines
/// phase, after the coroutines, from the frame after the one that scheduled them, in order of due time.
///
/// A call with an owner dies with it: it is dropped once the owning component is destroyed. Deactivating the
/// owner (or disabling the component) does not stop it: timed calls keep running on inactive objects, unlike
/// coroutines. Game-time calls stand still while the time scale is 0; real-time calls go on.
/// Main thread only (other threads hand work over with MainThread::Post).
class Timers {
public:
    /// Calls `fn` once after `seconds` of game time, as the timed call `name` of `owner`. Scheduling the same
    /// name again makes a second call; it does not replace the first.
    static TimerHandle Invoke(Component* owner, const std::string& name, float seconds,
                              std::function<void()> fn);
    /// Calls `fn` after `seconds` of game time and then every `repeatRate` seconds, at most once a frame
    /// (missed periods are skipped, not made up in a burst). A repeat rate <= 0 calls it every frame.
    static TimerHandle InvokeRepeating(Component* owner, const std::string& name, float seconds,
                                       float repeatRate, std::function<void()> fn);
    /// Cancels every pending timed call of `owner` named `name`.
    static void CancelInvoke(Component* owner, const std::string& name);
    /// Cancels every pending timed call of `owner` (its delayed calls stay).
    static void CancelInvoke(Component* owner);
    static bool IsInvoking(Component* owner, const std::string& name);
    static bool IsInvoking(Component* owner);

    /// Calls `fn` once after `seconds` of game time, or real time when `realTime` (ignoring the time scale).
    /// With an owner, the call is dropped if the owner is destroyed first.
    static TimerHandle Delay(float seconds, std::function<void()> fn, bool realTime = false,
                             Component* owner = nullptr);

    static void Cancel(TimerHandle handle);
    static bool IsPending(TimerHandle handle);
    /// Calls waiting to run (cancelled ones excluded).
    static std::size_t PendingCount();
    /// Drops every pending call (shutdown and tests).
    static void Clear();

    /// Runs the calls that are due; the frame loop calls it once a frame.
    static void RunDue();
};

} // namespace eng
