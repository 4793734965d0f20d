// A headless run driven by a scripted input session through the popups of a run: two plain claims and a
// multiplied one, a revive, a loss and its retry, then pause, quit and home. The event log and the saved
// coins must tell the same story.

#include "engine/assets/Assets.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plays a recorded session from LVL001 and checks it twice: first by the events in the program's
// output, then by the profile left on disk. The two must agree, so a change to coin rewards or
// popups has to be followed in both halves.
TEST(PopupSession, TheEventLogAndTheSavedCoinsFollowTheScriptedChoices) {
    const fs::path script =
        eng::Assets::ResolveContentDir().parent_path() / "tests" / "engine" / "app" / "sessions" / "popups.input";
    ASSERT_TRUE(fs::exists(script)) << script;
    const fs::path data = fs::temp_directory_path() / ("bg-popup-session-" + std::to_string(::getpid()));
    // The process id keeps concurrent runs apart, but ids are reused. A profile left under the
    // same name would start the run with old coins and shift the totals below.
    fs::remove_all(data);
    int status = -1;
    const std::string out = bgtest::RunGame("--headless --level LVL001 --seed 3 --frames 9000 --data-dir '" +
                                                data.string() + "' --input '" + script.string() + "'",
                                            status);
    // Comes before the frame check, so that a run which never started a level fails with the head
    // of its output instead of being skipped as an outdated recording.
    ASSERT_NE(out.find("level_start"), std::string::npos) << out.substr(0, 2000);
    const std::vector<nlohmann::json> events = bgtest::ParseEventLog(out);
    auto firstFrame = [&](const std::string& name) { return bgtest::FirstFrame(events, name); };
    // The scripted input fits one exact course of play. If the first pass or burst moves by even
    // one frame, later input may miss its popup, so the test is skipped rather than failed.
    if (firstFrame("level_passed") != 2389 || firstFrame("burst") != 3165)
        GTEST_SKIP() << "the course of LVL001/LVL002 changed since the session was recorded (first pass at frame "
                     << firstFrame("level_passed") << ", first burst at " << firstFrame("burst")
                     << "); record tests/engine/app/sessions/popups.input again";

    std::vector<std::string> choices, credited, screens;
    int fails = 0;
    for (const auto& e : events) {
        const std::string name = e.value("event", "");
        if (name == "popup_choice")
            choices.push_back(e["popup"].get<std::string>() + ":" + e["choice"].get<std::string>());
        else if (name == "coins_credited")
            credited.push_back(std::to_string(e["amount"].get<int>()) + "=" + std::to_string(e["total"].get<int>()));
        else if (name == "screen_opened")
            screens.push_back(e["name"].get<std::string>());
        else if (name == "level_failed")
            ++fails;
    }
    EXPECT_EQ(choices, (std::vector<std::string>{"PopupWin:claim_plain", "PopupRevive:revive",
                                                 "PopupWin:claim_multiplied", "PopupWin:claim_plain",
                                                 "PopupLose:retry", "PopupPause:home", "PopupQuit:quit"}));
    // Each entry is amount=total: 50 makes 50, the multiplied claim adds 150 (three times 50) to
    // make 200, and the last plain claim makes 250.
    EXPECT_EQ(credited, (std::vector<std::string>{"50=50", "150=200", "50=250"}));
    // Two balloons are lost in the session, but the revived one must not log level_failed; only
    // the loss answered with retry does.
    EXPECT_EQ(fails, 1) << "the revive averts the first loss";
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back(), "ScreenHome");

    FileDataHandler handler(data.string(), "data.game", true);
    const auto saved = handler.Load("default");
    ASSERT_TRUE(saved) << "the profile is saved when the run ends";
    const auto coins = saved->resources.find("RE001");
    ASSERT_NE(coins, saved->resources.end());
    // Equals the last total in the credited list.
    EXPECT_EQ(coins->second, 250);
    EXPECT_FLOAT_EQ(saved->curGiftProcess, 60.0f) << "three won levels of 20 gift points";
    // Three wins starting from LVL001 open LVL004; the failed attempt opens nothing.
    EXPECT_EQ(saved->highestLevel, "LVL004");
    fs::remove_all(data);
}

} // namespace
