#include "engine/platform/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using eng::WallClock;

TEST(WallClock, ParsesLocalAndUtcMomentsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2027-03-10T20:15", true}, {"2027-03-10 20:15:30", true}, {"2027-03-10T20:15Z", true},
        {"2027-03-10", false},      {"2027-13-10T20:15", false},   {"2027-03-10T24:00", false},
        {"2027-02-30T10:00Z", false}, {"2027-03-10T20:15+01", false}, {"tomorrow", false},
    };
    for (const auto& c : cases) {
        WallClock::TimePoint t;
        EXPECT_EQ(WallClock::Parse(c.text, t), c.ok) << c.text;
    }
    WallClock::TimePoint local, utc;
    ASSERT_TRUE(WallClock::Parse("2027-03-10T20:15:30", local));
    EXPECT_EQ(WallClock::ToLocal(local).ToString(), "2027-03-10 20:15:30");
    ASSERT_TRUE(WallClock::Parse("1970-01-02T00:00Z", utc));
    EXPECT_EQ(utc.time_since_epoch(), std::chrono::hours(24));
}

TEST(WallClock, LocalFieldsCarryIntoTheNextDayAndMonth) {
    const auto t = WallClock::FromLocal({2027, 1, 31 + 1, 24 + 2, 0, 0});
    EXPECT_EQ(WallClock::ToLocal(t).ToString(), "2027-02-02 02:00:00");
}

TEST(WallClock, FrozenMovedAndBackToTheSystemClock) {
    WallClock::TimePoint t;
    ASSERT_TRUE(WallClock::Parse("2030-06-01T12:00Z", t));
    WallClock::Freeze(t);
    EXPECT_EQ(WallClock::Now(), t);
    WallClock::Advance(std::chrono::hours(36));
    EXPECT_EQ(WallClock::Now(), t + std::chrono::hours(36));
    WallClock::Set(t);
    EXPECT_GE(WallClock::Now(), t); // running on from there
    EXPECT_LT(WallClock::Now(), t + std::chrono::minutes(1));
    WallClock::Set(std::nullopt);
    EXPECT_LT(std::chrono::abs(WallClock::Now() - std::chrono::system_clock::now()), std::chrono::seconds(5));
}

} // namespace
