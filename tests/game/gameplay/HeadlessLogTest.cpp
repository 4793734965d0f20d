// The executable's headless event log: what a run prints on stdout, checked from outside as a tool would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/RunGame.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Executable() {
    return bgtest::Executable();
}

std::string RunGame(const std::string& args, int& status) {
    return bgtest::RunGame(args, status);
}

TEST(HeadlessLog, EveryLineIsOneEventWithItsFrame) {
    if (!fs::exists(Executable()))
        GTEST_SKIP() << Executable() << " is not built";
    const fs::path data = fs::temp_directory_path() / ("bg-headless-log-" + std::to_string(::getpid()));
    int status = -1;
    const std::string out = RunGame(
        "--headless --level LVL001 --autoplay --seed 4 --frames 900 --data-dir '" + data.string() + "'",
        status);
    fs::remove_all(data);
    ASSERT_EQ(status, 0);

    std::vector<nlohmann::json> events;
    std::istringstream lines(out);
    long long lastFrame = 0;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        const auto event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << "not JSON";
        ASSERT_TRUE(event.contains("frame") && event.contains("event"));
        EXPECT_GE(event["frame"].get<long long>(), lastFrame); // in frame order
        lastFrame = event["frame"].get<long long>();
        events.push_back(event);
    }
    ASSERT_FALSE(events.empty());
    // The services (notification plan, readiness, analytics) report beside the run; the run's own first
    // event is its start.
    const auto firstRunEvent = std::find_if(events.begin(), events.end(), [](const nlohmann::json& e) {
        const std::string name = e["event"].get<std::string>();
        return name != "notifications_planned" && name != "services_ready" && name != "analytics_event" &&
               name != "user_property" && name != "remote_config_fetched" && name != "attribution_event";
    });
    ASSERT_NE(firstRunEvent, events.end());
    EXPECT_EQ((*firstRunEvent)["event"], "level_start");
    EXPECT_EQ((*firstRunEvent)["level"], "LVL001");
    bool leftTheStart = false;
    for (const auto& e : events)
        leftTheStart = leftTheStart || (e["event"] == "stage_passed" && e["to"] == "LVL001");
    EXPECT_TRUE(leftTheStart); // the player dismissed the first hint and the course ran
}

} // namespace
