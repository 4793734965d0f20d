// Whole launches of the executable: the event files the services' stand-ins write in the data folder.
#include "tests/game/data/TempFolder.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Parses one JSON value per line with exceptions switched off: a malformed line becomes a
// discarded value in the list instead of ending the test, and callers can check it with
// is_discarded(). An empty text gives an empty list.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(testfs::ReadFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

/// Position of the first line of that kind and name, or -1.
int Find(const std::vector<nlohmann::json>& lines, const std::string& kind, const std::string& name) {
    // value() supplies "" for an absent field but throws on anything that is not an object, so the
    // win test rejects discarded lines before it searches.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].value("kind", "") == kind && lines[i].value("name", "") == name)
            return static_cast<int>(i);
    return -1;
}

// Plays one level to a win, then launches again on the next day with the same data folder. The
// order of the lines matters as much as their content: level start, the user properties, then
// completion.
TEST(Launch, AWinThenANextDayLaunchInTheAnalyticsFile) {
    if (!fs::exists(bgtest::Executable()))
        GTEST_SKIP() << bgtest::Executable() << " is not built";
    testfs::TempFolder data;
    // Both launches share these arguments, so the second finds the progress and the analytics file
    // of the first.
    const std::string args = "--headless --data-dir '" + data.String() + "' ";
    int status = -1;
    const std::string log = bgtest::RunGame(args + "--level LVL001 --autoplay --seed 3 --frames 2600", status,
                                            "BG_CLOCK=2027-03-10T10:00 ");
    ASSERT_EQ(status, 0);
    ASSERT_NE(log.find("\"event\":\"level_passed\",\"from\":\"LVL001\""), std::string::npos) << "LVL001 was not won";

    const fs::path file = data.Path() / "services" / "analytics.jsonl";
    auto lines = ReadLines(file);
    for (const auto& line : lines) {
        ASSERT_FALSE(line.is_discarded());
        EXPECT_TRUE(line.contains("time") && line.contains("userProperties"));
    }
    const int start = Find(lines, "event", "level_start");
    const int index = Find(lines, "event", "Level_0");
    const int level = Find(lines, "user_property", "level");
    const int retent = Find(lines, "user_property", "retent_type");
    const int days = Find(lines, "user_property", "days_played");
    const int complete = Find(lines, "event", "level_complete");
    // Only the first position needs a check against -1. The strict chain below covers the others:
    // with start at 0, a missing "Level_0" gives 0 < -1, which fails.
    ASSERT_GE(start, 0);
    EXPECT_LT(start, index);
    EXPECT_LT(index, level);
    EXPECT_LT(level, retent);
    EXPECT_LT(retent, days);
    EXPECT_LT(days, complete);
    EXPECT_EQ(lines[static_cast<std::size_t>(days)]["value"], "1");
    EXPECT_EQ(lines[static_cast<std::size_t>(complete)]["userProperties"]["days_played"], "1");
    EXPECT_EQ(lines[static_cast<std::size_t>(level)]["value"], "1"); // the highest level when the launch began

    // The next morning: a short launch counts a second day of play, and the level reached shows.
    bgtest::RunGame(args + "--frames 30", status, "BG_CLOCK=2027-03-11T09:00 ");
    ASSERT_EQ(status, 0);
    // The second launch appends to the file, so this reads the lines of both launches.
    lines = ReadLines(file);
    std::vector<std::string> properties;
    for (const auto& line : lines)
        if (line.value("kind", "") == "user_property")
            properties.push_back(line["name"].get<std::string>() + "=" + line["value"].get<std::string>());
    // The level is reported as it stood when a launch began: 1 before LVL001 is won, and 2 only in
    // the next launch. The day count goes from 1 to 2 because the clock moved from 10 to 11 March.
    EXPECT_EQ(properties, (std::vector<std::string>{"level=1", "retent_type=0", "days_played=1", "level=2",
                                                    "retent_type=0", "days_played=2"}));
}

TEST(Launch, OpenedFromANotificationAndThePlanFile) {
    if (!fs::exists(bgtest::Executable()))
        GTEST_SKIP() << bgtest::Executable() << " is not built";
    testfs::TempFolder data;
    int status = -1;
    bgtest::RunGame("--headless --frames 20 --opened-from-notification 2 --data-dir '" + data.String() + "'", status,
                    "BG_CLOCK=2027-03-10T23:30 ");
    ASSERT_EQ(status, 0);
    const auto lines = ReadLines(data.Path() / "services" / "analytics.jsonl");
    const int open = Find(lines, "event", "open_game_by_");
    ASSERT_GE(open, 0);
    // The number from the command line is reported as text, hence "2" and not 2.
    EXPECT_EQ(lines[static_cast<std::size_t>(open)]["parameters"]["notice_"], "2");

    const auto plan = nlohmann::json::parse(testfs::ReadFile(data.Path() / "services" / "notifications.json"));
    ASSERT_EQ(plan["notifications"].size(), 30u);
    // The launch hour is 23. Day 1 would be an hour later, at 24, and is held at 23:00; day 2 is
    // an hour earlier, at 22:00.
    EXPECT_EQ(plan["notifications"][0]["fireTime"], "2027-03-11 23:00:00");
    EXPECT_EQ(plan["notifications"][1]["fireTime"], "2027-03-12 22:00:00");
    for (const auto& n : plan["notifications"])
        EXPECT_TRUE(n.contains("id") && n.contains("title") && n.contains("text") && n.contains("data"));
}

} // namespace
