#pragma once

#include <chrono>
#include <cstdint>

/// The save file's 64-bit date value: bits 0 to 61 count 100-nanosecond ticks since
/// 0001-01-01 00:00 UTC, bit 63 marks the moment as taken from the local clock (so the stored number
/// is negative). Two values compare by their instant, whatever time zone either was written in.
namespace DateValue {

/// Ticks between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr std::uint64_t kLocalKindBit = 0x8000000000000000ULL;
constexpr std::uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;

/// The date value of a moment, marked local.
std::int64_t FromTimePoint(std::chrono::system_clock::time_point moment);
/// The instant a date value names, in ticks since 0001-01-01 UTC (the kind bits dropped).
std::int64_t Ticks(std::int64_t dateValue);

/// Seconds since 1970-01-01 00:00 read off the local wall clock (the UTC offset of that moment
/// included), with fractions.
double LocalTimeStamp(std::chrono::system_clock::time_point moment);

} // namespace DateValue
