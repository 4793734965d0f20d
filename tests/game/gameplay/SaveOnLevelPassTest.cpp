// A passed level is on the disk at once: a game killed right after the pass (long before its 60 s
// auto-save) finds the level in its save when it starts again.
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(SaveOnLevelPass, AGameKilledAfterALevelPassKeepsTheLevel) {
    if (!fs::exists(bgtest::Executable()))
        GTEST_SKIP() << bgtest::Executable() << " is not built";
    const fs::path data = fs::temp_directory_path() / ("bg-level-pass-" + std::to_string(::getpid()));
    fs::remove_all(data);

    bgtest::GameProcess game({"--headless", "--level", "LVL001", "--autoplay", "--seed", "3", "--frames", "30000",
                              "--data-dir", data.string()});
    long long passedAt = -1;
    bool killed = false;
    for (std::string line; game.ReadLine(line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.contains("frame"))
            continue;
        const long long frame = event["frame"].get<long long>();
        if (passedAt < 0 && event["event"] == "level_passed" && event["from"] == "LVL001")
            passedAt = frame;
        // A line of a later frame: the frame of the pass, and whatever it saved, has ended.
        if (passedAt >= 0 && frame > passedAt) {
            game.Kill();
            killed = true;
            break;
        }
    }
    ASSERT_GT(passedAt, 0) << "the auto-player never passed LVL001";
    ASSERT_TRUE(killed);
    ASSERT_LT(passedAt, 65 * 60) << "the pass came after the first auto-save: this shows nothing";

    FileDataHandler save(data.string(), "data.game", true);
    const auto record = save.Load("default");
    fs::remove_all(data);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->highestLevel, "LVL002");
    EXPECT_NE(std::find(record->passedLevel.begin(), record->passedLevel.end(), "LVL002"),
              record->passedLevel.end());
}
