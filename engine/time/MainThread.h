#pragma once

#include <cstddef>
#include <functional>

namespace eng {

/// The queue through which other threads (SDK callbacks, worker tasks) hand work to the main thread, where
/// all game logic runs. The frame loop drains it once a frame, in the Timers phase.
class MainThread {
public:
    /// Queues `fn` for the main thread. Safe from any thread. Work posted before this frame's Timers phase
    /// runs in it; work posted while the queue drains waits for the next frame.
    static void Post(std::function<void()> fn);
    /// True on the thread that runs the frame loop.
    static bool IsMainThread();
    /// Makes the calling thread the main thread (InitTime does this).
    static void MarkMainThread();

    /// Runs everything posted before this call, in posting order; an exception ends only that item (logged).
    static void Drain();
    static std::size_t PendingCount();
    /// Drops everything queued (shutdown). Items that free others while they are destroyed are dropped too.
    static void Clear();
};

} // namespace eng
