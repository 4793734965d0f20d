#pragma once

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace eng::detail {

/// The bookkeeping shared by the engine's timers (timed and delayed calls, interval timers): the scheduled
/// entries in the order they were made, the next id, and whether a pass is running them. Entries are only
/// removed between passes, so a call may cancel or schedule others while it runs. `Entry` has an `id`.
/// Main thread only.
template <class Entry> struct TimerTable {
    std::vector<std::unique_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    /// Passes running now.
    int running = 0;

    Entry* Find(std::uint64_t id) const {
        for (auto& e : entries)
            if (e->id == id)
                return e.get();
        return nullptr;
    }
    /// Removes the entries for which `dead` holds, unless a pass is running.
    template <class Dead> void Sweep(Dead dead) {
        if (running > 0)
            return;
        std::erase_if(entries, [&dead](const std::unique_ptr<Entry>& e) { return dead(*e); });
    }
    /// Ends every entry with `end`, and removes them all unless a pass is running.
    template <class End> void EndAll(End end) {
        for (auto& e : entries)
            end(*e);
        if (running > 0)
            return;
        // Move out first: destroying a call's captures may schedule or cancel other calls.
        auto dropped = std::move(entries);
        entries.clear();
        dropped.clear();
    }
};

/// Seconds on the clock a timer counts: real time, or game time (which stands still at time scale 0).
inline double TimerNow(bool realTime) {
    return realTime ? Time::unscaledTime() : Time::time();
}

/// Moves a repeating timer's due time on by one period after it ran at `now`, skipping the periods it
/// missed rather than making them up in a burst. A period <= 0 makes it due every frame.
inline void AdvanceDue(double& due, double period, double now) {
    if (period > 0.0) {
        due += period;
        if (due <= now)
            due += std::ceil((now - due) / period + 1e-9) * period;
    } else {
        due = now;
    }
}

/// Runs one timer's call; an exception it throws is logged with `where()` and goes no further.
template <class Call, class Where> void RunGuarded(Call&& call, Where&& where) {
    try {
        call();
    } catch (const std::exception& ex) {
        Log::Exception(ex.what(), where());
    } catch (...) {
        Log::Exception("unknown exception", where());
    }
}

} // namespace eng::detail
