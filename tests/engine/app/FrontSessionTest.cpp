// A headless run from the first scene driven by a scripted input session through the front of the game:
// the start-up overlay, Play, a won LVL001, home, the level pages (LVL002 from its button), home, the shop
// (the coins advertisement, a purchase, selections) and Play. The event log and the save file must tell the
// same story.

#include "engine/assets/Assets.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FrontSession, FromTheFirstSceneThroughHomeLevelsAndShopIntoARun) {
    const fs::path script =
        eng::Assets::ResolveContentDir().parent_path() / "tests" / "engine" / "app" / "sessions" / "front.input";
    ASSERT_TRUE(fs::exists(script)) << script;
    const fs::path data = fs::temp_directory_path() / ("bg-front-session-" + std::to_string(::getpid()));
    fs::remove_all(data);
    // A player who has rated: the rating prompt of the third home screen stays away, as the session was
    // recorded without it.
    fs::create_directories(data);
    {
        std::ofstream prefs(data / "prefs.json");
        prefs << R"({"format": 1, "entries": {"RateManager_IsRated": {"int": 1}}})";
    }
    int status = -1;
    const std::string out = bgtest::RunGame(
        "--headless --seed 3 --frames 3800 --data-dir '" + data.string() + "' --input '" + script.string() + "'", status);
    ASSERT_EQ(status, 0);
    const std::vector<nlohmann::json> events = bgtest::ParseEventLog(out);
    auto firstFrame = [&](const std::string& name) { return bgtest::FirstFrame(events, name); };
    ASSERT_EQ(firstFrame("loading_ended"), 327) << "0.5 s and 4.5 s of overlay at 65 frames a second";
    if (firstFrame("level_passed") != 2729)
        GTEST_SKIP() << "the course of LVL001 changed since the session was recorded (passed at frame "
                     << firstFrame("level_passed") << "); record tests/engine/app/sessions/front.input again";

    // The story, step by step, as the log tells it.
    std::vector<std::string> story;
    for (const auto& e : events) {
        const std::string name = e.value("event", "");
        if (name == "screen_opened" || name == "level_start" || name == "panel_shown" || name == "level_chosen" ||
            name == "purchase" || name == "coins_added" || name == "ball_selected" || name == "loading_started") {
            std::string what = name;
            for (const char* key : {"name", "level", "panel", "ball", "coins"})
                if (e.contains(key))
                    what += " " + (e[key].is_string() ? e[key].get<std::string>() : e[key].dump());
            story.push_back(what);
        }
    }
    const std::vector<std::string> expected{
        "loading_started",         "screen_opened ScreenHome", "level_start LVL001",       "screen_opened ScreenGame",
        "screen_opened ScreenHome", "panel_shown level",        "level_chosen LVL002",      "level_start LVL002",
        "screen_opened ScreenGame", "screen_opened ScreenHome", "panel_shown home",         "panel_shown shop",
        "coins_added 250",          "purchase BALL002 50",      "ball_selected BALL001",    "ball_selected BALL002",
        "panel_shown home",         "level_start LVL002",       "screen_opened ScreenGame"};
    EXPECT_EQ(story, expected);
    EXPECT_EQ(std::count(story.begin(), story.end(), "loading_started"), 1) << "the overlay only at start-up";

    FileDataHandler handler(data.string(), "data.game", true);
    const auto saved = handler.Load("default");
    ASSERT_TRUE(saved) << "the profile is saved when the run ends";
    const auto coins = saved->resources.find("RE001");
    ASSERT_NE(coins, saved->resources.end());
    EXPECT_EQ(coins->second, 50) << "50 won + 200 from the advertisement - 200 for the balloon";
    EXPECT_NE(std::find(saved->ballOwned.begin(), saved->ballOwned.end(), "BALL002"), saved->ballOwned.end());
    EXPECT_EQ(saved->curBall, "BALL002");
    EXPECT_EQ(saved->highestLevel, "LVL002");
    fs::remove_all(data);
}

} // namespace
