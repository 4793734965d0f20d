/*
 * Supplies the game's date and time, either straight from the system clock or from a clock that
 * was moved. One shared ClockState, guarded by its mutex, holds a base moment and the steady-clock
 * reading taken when that base was set. Now adds the steady time elapsed since then, or returns
 * the base alone when frozen. Set, Freeze and Advance each store a new base, and the conversions
 * and Parse do not touch the shared state.
 */
#include "engine/platform/WallClock.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace eng {
namespace {

struct ClockState {
    std::mutex mutex;
    bool envRead = false;
    bool moved = false;
    bool frozen = false;
    WallClock::TimePoint base{};
    std::chrono::steady_clock::time_point movedAt{};
};

ClockState& State() {
    static ClockState state;
    return state;
}

// The caller must hold the mutex, since the four fields only make sense together.
void MoveLocked(ClockState& s, WallClock::TimePoint moment, bool frozen) {
    s.moved = true;
    s.frozen = frozen;
    s.base = moment;
    s.movedAt = std::chrono::steady_clock::now();
}

WallClock::TimePoint NowLocked(ClockState& s) {
    // The variable is looked up once, on the first reading or Advance. The flag is set before
    // parsing, so a malformed value is reported a single time.
    if (!s.envRead) {
        s.envRead = true;
        if (const char* env = std::getenv("BG_CLOCK"); env && *env) {
            WallClock::TimePoint start;
            if (WallClock::Parse(env, start))
                MoveLocked(s, start, false);
            else
                Log::Warning(std::string("WallClock: BG_CLOCK \"") + env +
                             "\" is not a date-time like 2027-01-02T09:30; the system clock is used");
        }
    }
    if (!s.moved)
        return std::chrono::system_clock::now();
    if (s.frozen)
        return s.base;
    // Elapsed time comes from the steady clock, so a system clock adjustment does not make a moved
    // clock jump. With a base of 09:30:00 and five seconds gone, this gives 09:30:05.
    return s.base + std::chrono::duration_cast<WallClock::Duration>(std::chrono::steady_clock::now() - s.movedAt);
}

} // namespace

WallClock::TimePoint WallClock::Now() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return NowLocked(s);
}

void WallClock::Set(std::optional<TimePoint> moment) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Marking the variable as read stops a later Now from replacing this choice with BG_CLOCK.
    s.envRead = true;
    if (moment)
        MoveLocked(s, *moment, false);
    else
        s.moved = s.frozen = false;
}

void WallClock::Freeze(TimePoint moment) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.envRead = true;
    MoveLocked(s, moment, true);
}

void WallClock::Advance(Duration by) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Takes the present reading first, so time already run is kept: a clock set to 09:30:00 and
    // advanced one hour after five seconds reads 10:30:05. An unmoved clock starts from system
    // time and counts as moved afterwards.
    const TimePoint now = NowLocked(s);
    MoveLocked(s, now + by, s.frozen);
}

std::string WallClock::Local::ToString() const {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

WallClock::Local WallClock::ToLocal(TimePoint moment) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm tm{};
    localtime_r(&t, &tm);
    // std::tm counts years from 1900 and months from 0; FromLocal subtracts the same offsets.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

WallClock::TimePoint WallClock::FromLocal(const Local& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

bool WallClock::Parse(const std::string& text, TimePoint& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char sep = 0;
    int used = 0;
    // %n stores how many characters were read but is not counted in the result, so a full match is
    // 6.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &year, &month, &day, &sep, &hour, &minute, &used);
    if (n < 6 || (sep != 'T' && sep != ' '))
        return false;
    std::string rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && rest[0] == ':') {
        int more = 0;
        if (std::sscanf(rest.c_str(), ":%2d%n", &second, &more) != 1)
            return false;
        rest = rest.substr(static_cast<std::size_t>(more));
    }
    const bool utc = rest == "Z";
    if (!rest.empty() && !utc)
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    if (utc) {
        using namespace std::chrono;
        // The chrono names are written in full because the local ints year, month and day hide
        // them. The range check above lets 30 February pass, and ok() refuses it here.
        const auto date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
        if (!date.ok())
            return false;
        out = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
        return true;
    }
    out = FromLocal({year, month, day, hour, minute, second});
    return true;
}

} // namespace eng
