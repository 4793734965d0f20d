#pragma once

#include "engine/time/Disposable.h"

#include <cstddef>
#include <functional>

namespace eng {

/// Repeating timers that tick until their subscription is disposed:
///     disposable = IntervalTimer::Every(0.25f, [this] { Pause(); }).AddTo(this);
/// The first tick comes one period after the call; ticks run in the frame loop's Timers phase, at most one
/// per frame (missed periods are skipped). A game-time timer stands still while the time scale is 0. Main
/// thread only.
class IntervalTimer {
public:
    /// Calls `fn` every `period` seconds of game time, or of real time when `realTime`. A period <= 0 ticks
    /// every frame.
    static Disposable Every(float period, std::function<void()> fn, bool realTime = false);
    /// The same, passing the tick number (0 for the first tick).
    static Disposable Every(float period, std::function<void(long long tick)> fn, bool realTime = false);

    /// Timers still running.
    static std::size_t ActiveCount();
    /// Ends every timer (shutdown and tests).
    static void Clear();
    /// Runs the ticks that are due; the frame loop calls it once a frame.
    static void RunDue();
};

} // namespace eng
