#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace eng {

/// The wall clock the game reads for calendar dates (days played, the notification plan, event times).
///
/// It is the system clock unless it was moved: by a test (Set, Freeze, Advance) or, for a whole run, by the
/// BG_CLOCK environment variable ("2027-01-02T09:30" local time, or with a trailing "Z" for UTC), read on
/// first use. A moved clock starts at the given moment and runs on in real time; a frozen one stands still.
/// Safe from any thread.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::system_clock::duration;

    static TimePoint Now();
    /// Starts the clock at `moment`, running on from there; nullopt goes back to the system clock (and
    /// ignores BG_CLOCK from then on).
    static void Set(std::optional<TimePoint> moment);
    /// Stops the clock at `moment` until the next Set, Freeze or Advance.
    static void Freeze(TimePoint moment);
    /// Moves the clock on (or back, with a negative duration), keeping it frozen or running.
    static void Advance(Duration by);

    /// A moment as the local calendar reads it.
    struct Local {
        int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
        bool operator==(const Local&) const = default;
        /// "2027-01-02 21:00:00".
        std::string ToString() const;
        /// True when both fall on the same calendar date.
        bool SameDate(const Local& other) const {
            return year == other.year && month == other.month && day == other.day;
        }
    };
    static Local ToLocal(TimePoint moment);
    /// The moment of a local calendar reading; fields out of range carry (hour 24 is the next day's 0:00,
    /// day 0 the last day of the month before), as the C library normalises them.
    static TimePoint FromLocal(const Local& local);
    /// Parses "YYYY-MM-DDTHH:MM[:SS]" (or with a space for the T) as local time, or with a trailing "Z" as UTC.
    static bool Parse(const std::string& text, TimePoint& out);
};

} // namespace eng
