// The level run: passing levels, bursting, reviving, retrying, and the events a run reports.
#include "tests/game/gameplay/GameplayFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Game/UserInfo.h"

#include <algorithm>

namespace gameplay {
namespace {

using LevelRun = Gameplay;

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(LevelRun, OnPassLevelOpensTheWinPopupOnlyBetweenLevels) {
    struct Case {
        std::string from, to;
        bool passedBefore; // the new level was reached in an earlier run
        bool popup;
        int coin;
        bool levelComplete;
        bool recorded; // the new level is in the profile afterwards
    };
    const Case cases[] = {
        {"", "StartStage0001", false, false, 0, false, false},       // first detection of a run
        {"LVL003", "StartStage0001", false, false, 0, false, false}, // the last run's level, then a new run
        {"StartStage0001", "LVL001", false, false, 0, false, true},  // leaving the start stage
        {"LVL001", "LVL002", false, true, 50, true, true},           // a new level: base reward
        {"LVL001", "LVL002", true, true, 20, true, true},            // reached before: replay reward
        {"LVL003", "EmptyStage", false, true, 50, false, false},     // past the last level
        {"LVL002", "", false, false, 0, false, false},               // nothing under the balloon
    };
    game->baseRewardPerLevel = {50, 20.0f};
    game->replayRewardPerLevel = {20, 5.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to + (c.passedBefore ? " (reached before)" : ""));
        GameData profile;
        profile.isTutorialCompleted = true;
        if (c.passedBefore)
            profile.passedLevel = {c.to};
        UserInfo::Instance().LoadData(profile);
        events.clear();
        analytics.clear();

        game->curLevel = c.to; // the detection updates the level before it raises the event
        game->OnPassLevel(c.from, c.to);

        EXPECT_EQ(Popups(), c.popup ? std::vector<std::string>{"PopupWin"} : std::vector<std::string>{});
        const auto passed = EventsNamed("level_passed");
        ASSERT_EQ(passed.size(), c.popup ? 1u : 0u);
        if (c.popup) {
            EXPECT_EQ(passed[0].fields["coin"], c.coin);
        }
        EXPECT_EQ(Has(analytics, "level_complete"), c.levelComplete);
        EXPECT_EQ(UserInfo::Instance().IsPassedLevel(c.to), c.recorded || c.passedBefore);
    }
}

TEST_F(LevelRun, ABurstOffersOneRevivePerRun) {
    StartLevel("LVL002");
    game->OnDead();
    EXPECT_EQ(Popups(), std::vector<std::string>{"PopupRevive"});

    game->balloon->isDead = true;
    game->OnRevive();
    EXPECT_FALSE(game->balloon->isDead);
    EXPECT_EQ(game->reviveCounter, 1);
    EXPECT_FALSE(game->isPausing);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // The revive clears the screen and shields the balloon for reviveSkipStage checkpoints.
    EXPECT_EQ(game->booster, Booster::Shield);
    EXPECT_EQ(game->remainShield, game->reviveSkipStage);
    EXPECT_EQ(game->boosterShieldSpeed, game->reviveMoveSpeed);

    events.clear();
    game->OnDead();
    EXPECT_EQ(Popups(), std::vector<std::string>{"PopupLose"});
    EXPECT_TRUE(Has(analytics, "level_fail"));
}

TEST_F(LevelRun, RetryLeavesOneProtectorAndOneBalloon) {
    StartLevel("LVL002");
    Step(5);
    game->RetryGame();
    ASSERT_TRUE(RunUntil([this] { return Count("level_start") == 2; }, 10));
    ASSERT_TRUE(
        RunUntil([this] { return game->balloon && game->protector && game->PendingStageCount() == 0; }, 60));
    Step(2);
    eng::Transform* container = game->GetGameContainer();
    EXPECT_EQ(container->gameObject()->GetComponentsInChildren<ProtectorController>(true).size(), 1u);
    EXPECT_EQ(container->gameObject()->GetComponentsInChildren<BallController>(true).size(), 1u);
    EXPECT_EQ(game->stages.size(), 3u); // the start stage and the level's two
    EXPECT_EQ(game->reviveCounter, 0);
}

TEST_F(LevelRun, RetryReloadsTheLastRealLevelOfTheRun) {
    struct Case {
        std::string under; // what the last detection saw
        std::string reloads;
    };
    const Case cases[] = {
        {"LVL003", "LVL003"},         // burst in a later level than the run began with
        {"StartStage0001", "LVL002"}, // burst before the level began
        {"EmptyStage", "LVL002"},     // burst after the last level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.under);
        StartLevel("LVL002");
        game->curLevel = c.under;
        events.clear();
        game->RetryGame();
        ASSERT_TRUE(RunUntil([this] { return Count("level_start") == 1; }, 10));
        EXPECT_EQ(EventsNamed("level_start")[0].fields["level"], c.reloads);
    }
}

TEST_F(LevelRun, ALevelWithoutARowSpawnsThePlayersAndNoCourse) {
    eng::LogCapture log;
    game->LoadGame("LVL404");
    ASSERT_TRUE(RunUntil([this] { return game->balloon && game->protector; }, 30));
    Step(3);
    EXPECT_TRUE(log.Contains("<color=red>LevelData is null!</color>"));
    EXPECT_TRUE(game->stages.empty());
    EXPECT_EQ(analytics, (std::vector<std::string>{"level_start", "Level_-1"}));
}

TEST_F(LevelRun, AnObstacleFreeLevelReportsItsCourseInOrder) {
    StartLevel("LVL002");
    ASSERT_TRUE(RunUntil([this] { return Count("level_passed") == 1; }, 1500));
    std::vector<std::string> seen;
    for (const Event& e : events) {
        if (e.name == "stage_passed")
            seen.push_back("stage " + e.fields["to"].get<std::string>() + "#" +
                           std::to_string(e.fields["index"].get<int>()));
        else if (e.name == "level_start" || e.name == "level_passed" || e.name == "popup_requested" ||
                 e.name == "burst")
            seen.push_back(e.name);
    }
    const std::vector<std::string> expected = {
        "level_start",    "stage StartStage0001#0", "stage LVL002#0",  "stage LVL002#1",
        "stage LVL003#0", "level_passed",           "popup_requested",
    };
    EXPECT_EQ(seen, expected);
    const Event passed = EventsNamed("level_passed")[0];
    EXPECT_EQ(passed.fields["from"], "LVL002");
    EXPECT_EQ(passed.fields["to"], "LVL003");
    EXPECT_TRUE(UserInfo::Instance().IsPassedLevel("LVL003"));
    EXPECT_EQ(UserInfo::Instance().GetHighestLevel(), "LVL003");
    EXPECT_TRUE(game->hasHighestLevel);
}

} // namespace
} // namespace gameplay
