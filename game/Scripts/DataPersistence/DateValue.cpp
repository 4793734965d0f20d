/*
 * Turns clock moments into the save file's date value and into local wall-clock seconds. Both
 * start from UnixTicks, which counts 100-nanosecond ticks since 1970; FromTimePoint shifts the
 * count to year 1 and adds the local mark, which Ticks strips again.
 */
#include "game/Scripts/DataPersistence/DateValue.h"

#include <ctime>

namespace DateValue {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

std::int64_t UnixTicks(std::chrono::system_clock::time_point moment) {
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    return std::chrono::duration_cast<Tick>(moment.time_since_epoch()).count();
}

// The local clock's offset from UTC at that moment, in seconds (daylight saving included).
long UtcOffsetSeconds(std::chrono::system_clock::time_point moment) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
    std::tm utc{};
    gmtime_s(&utc, &t);
    return static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc)));
#else
    localtime_r(&t, &local);
    // Positive east of Greenwich: two hours ahead of UTC gives 7200.
    return local.tm_gmtoff;
#endif
}

} // namespace

std::int64_t FromTimePoint(std::chrono::system_clock::time_point moment) {
    const std::int64_t ticks = UnixTicks(moment) + kUnixEpochTicks;
    // Masked and marked as unsigned, so bit 63 can be set without signed overflow. The mark does
    // not shift the instant, which stays in UTC.
    const auto bits = (static_cast<std::uint64_t>(ticks) & kTicksMask) | kLocalKindBit;
    return static_cast<std::int64_t>(bits);
}

std::int64_t Ticks(std::int64_t dateValue) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(dateValue) & kTicksMask);
}

double LocalTimeStamp(std::chrono::system_clock::time_point moment) {
    const double utcSeconds = static_cast<double>(UnixTicks(moment)) / static_cast<double>(kTicksPerSecond);
    return utcSeconds + static_cast<double>(UtcOffsetSeconds(moment));
}

} // namespace DateValue
