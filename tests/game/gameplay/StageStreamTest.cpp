// The stage stream: speed, layout, refill, removal, detection and checkpoints.
#include "tests/game/gameplay/GameplayFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/CheckPoint.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/Stage.h"

#include <cmath>
#include <set>
#include <utility>

namespace gameplay {
namespace {

using StageStream = Gameplay;

// Level and index together name one place in the course, so pairs can be compared as a list or
// checked for duplicates in a set.
std::pair<std::string, int> Spawned(const Event& e) {
    return {e.fields["level"].get<std::string>(), e.fields["index"].get<int>()};
}

// Increases add up along the level: stage 0 runs at 2 + 0.5 = 2.5, stage 1 adds 0 and stays at
// 2.5, stage 2 adds 1 for 3.5. Outside a level with a row the speed is 1. A shield replaces the
// speed everywhere, even on the start stage, while a bomb leaves it alone.
TEST_F(StageStream, SpeedFollowsTheStageUnderTheBalloon) {
    struct Case {
        std::string level;
        int stage;
        Booster booster;
        float speed;
    };
    // LVL001: speed 2, stage increases 0.5, 0, 1; the current stage's own increase counts.
    const Case cases[] = {
        {"LVL001", 0, Booster::None, 2.5f},     {"LVL001", 1, Booster::None, 2.5f},
        {"LVL001", 2, Booster::None, 3.5f},     {"StartStage0001", 0, Booster::None, 1.0f},
        {"EmptyStage", 0, Booster::None, 1.0f}, {"", -1, Booster::None, 1.0f},
        {"LVL001", 2, Booster::Shield, 42.0f},  {"StartStage0001", 0, Booster::Shield, 42.0f},
        {"LVL001", 2, Booster::Bomb, 3.5f},
    };
    // Unlike any speed the tables can give, so a shield case cannot pass by accident.
    game->boosterShieldSpeed = 42.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + "#" + std::to_string(c.stage));
        game->curLevel = c.level;
        game->curStageIndex = c.stage;
        game->booster = c.booster;
        EXPECT_FLOAT_EQ(game->GetMoveSpeed(), c.speed);
    }
}

// Stage 2 of LVL001 runs at 3.5, so one frame of 1/65 s scrolls 3.5 * 50 / 65, about 2.69,
// downwards. The velocity is worked out during a frame, hence the step before each reading.
TEST_F(StageStream, TheScrollIsSpeedTimesFiftyTimesTheFrameTime) {
    game->curLevel = "LVL001";
    game->curStageIndex = 2;
    Step(1);
    EXPECT_FLOAT_EQ(game->GetMoveVelocity().y, -3.5f * 50.0f / 65.0f);
    EXPECT_FLOAT_EQ(game->GetMoveVelocity().x, 0.0f);
    game->PauseGame(false);
    Step(1);
    EXPECT_FLOAT_EQ(game->GetMoveVelocity().y, 0.0f);
}

TEST_F(StageStream, AnEightStageLevelLaysOutNineStagesEachOnTopOfTheLast) {
    game->LoadGame("LVL003");
    ASSERT_TRUE(RunUntil([this] { return game->PendingStageCount() == 0 && game->stages.size() == 9; }, 10));
    // With the camera at height 0 this is -4.8, so the 9.6 high start stage has its centre at 0.
    const float cameraBottom = camera->transform()->position().y - camera->orthographicSize;
    Stage* first = game->stages[0].Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level, "StartStage0001");
    EXPECT_NEAR(first->transform()->position().y - first->GetSizeY() * 0.5f, cameraBottom, 1e-4f);
    EXPECT_EQ(first->transform()->parent(), game->GetGameContainer());
    // Each stage is a child of the one below it, so moving the lowest carries the rest along. The
    // start stage takes slot 0 of the list, which puts a level stage's index one behind its slot.
    // Centres lie half of both heights apart: (9.6 + 9.6) / 2 = 9.6 here.
    for (std::size_t i = 1; i < game->stages.size(); ++i) {
        SCOPED_TRACE(i);
        Stage* below = game->stages[i - 1].Get();
        Stage* stage = game->stages[i].Get();
        ASSERT_TRUE(stage && below);
        EXPECT_EQ(stage->level, "LVL003");
        EXPECT_EQ(stage->index, static_cast<int>(i) - 1);
        EXPECT_EQ(stage->transform()->parent(), below->transform());
        EXPECT_NEAR(stage->transform()->position().y - below->transform()->position().y,
                    (below->GetSizeY() + stage->GetSizeY()) * 0.5f, 1e-4f);
    }
    // Nothing is refilled while more than four stages remain.
    Step(30);
    EXPECT_EQ(Count("stage_spawned"), 9);
}

TEST_F(StageStream, RefillRunsIntoTheNextLevelThenOnlyEmptyStagesAfterTheLast) {
    StartLevel("LVL002");
    // Each level passed opens the win popup, which holds the run: claim it as a player would.
    ASSERT_TRUE(RunUntil(
        [this] {
            eng::Navigator* navigator = eng::Navigator::Instance();
            // Back is pressed just when a popup is open and the navigator is not busy with a
            // transition.
            if (navigator && !navigator->PopupStack().empty() && !navigator->IsBusy())
                navigator->TopController()->OnKeyBack();
            // The start stage, two stages of LVL002 and eight of LVL003 make 11, so 16 spawns
            // include at least five empty stages.
            return Count("stage_spawned") >= 16;
        },
        4000));
    std::vector<std::pair<std::string, int>> course;
    for (const Event& e : EventsNamed("stage_spawned"))
        course.push_back(Spawned(e));
    std::vector<std::pair<std::string, int>> expected = {{"StartStage0001", 0}, {"LVL002", 0}, {"LVL002", 1}};
    for (int k = 0; k < 8; ++k)
        expected.emplace_back("LVL003", k);
    // The run may spawn past 16 before the predicate is checked, so the tail is padded to the real
    // length. A course shorter than 11 gets no padding and fails the comparison.
    while (expected.size() < course.size())
        expected.emplace_back("EmptyStage", 0);
    EXPECT_EQ(course, expected);
    // Stages still loading count towards the limit, so requests under way cannot push the stream
    // past five.
    EXPECT_LE(game->stages.size() + static_cast<std::size_t>(game->PendingStageCount()), 5u);
    // Running out of levels is a win of its own.
    bool intoEmpty = false;
    for (const Event& e : EventsNamed("level_passed"))
        intoEmpty = intoEmpty || (e.fields["from"] == "LVL003" && e.fields["to"] == "EmptyStage");
    EXPECT_TRUE(intoEmpty);
}

TEST_F(StageStream, TwoRefillsInOneFrameNeverAskForTheSameStage) {
    game->LoadGame("LVL003");
    ASSERT_TRUE(RunUntil([this] { return game->stages.size() == 9; }, 10));
    // Remove five stages at once, as several stages leaving in one frame would (each hands the stages
    // above it to the container first, as the stream does).
    for (int i = 0; i < 5; ++i) {
        // The next stage is a child of the one about to be destroyed and would go with it, along
        // with everything stacked above. It has to be moved out while the front entry is still in
        // the list.
        game->stages[1]->transform()->SetParent(game->GetGameContainer(), true);
        eng::Destroy(game->stages.front()->gameObject());
        game->stages.erase(game->stages.begin());
    }
    // Nine less five leaves four, so the first call asks for one stage and the other two must see
    // that request as pending. LVL003 is already laid out in full, so the refill is EmptyStage 0;
    // a second one would repeat that pair and fail the set check, and the total would pass five.
    game->SpawnNextStage();
    game->SpawnNextStage();
    game->SpawnNextStage();
    Step(3);
    std::set<std::pair<std::string, int>> seen;
    for (const Event& e : EventsNamed("stage_spawned"))
        EXPECT_TRUE(seen.insert(Spawned(e)).second) << e.fields.dump();
    EXPECT_EQ(game->stages.size(), 5u);
}

// Clean-up happens in the same frame as the load, before a template can arrive. The steps then
// give late arrivals time to land, and they must be neither placed nor reported.
TEST_F(StageStream, AStageArrivingAfterCleanGameStaysOutOfTheNextRun) {
    game->LoadGame("LVL003");
    game->CleanGame(); // the run's nine requests are still loading
    Step(3);
    EXPECT_TRUE(game->stages.empty());
    EXPECT_EQ(Count("stage_spawned"), 0);
}

// The heights are those of the stage's centre: -4.8 - 9.6 = -14.4 and -4.8 - 19.2 = -24. At -10
// the stage's top edge is at -5.2, already below the view, yet the stage is kept.
TEST_F(StageStream, AStageGoesOnceItIsOutOfSightOrFarBelow) {
    // The camera's lower edge is at -4.8; a 9.6 stage is out of range below -14.4, forced below -24.
    struct Case {
        float y;
        bool obstacleOnScreen;
        bool canDestroy;
    };
    const Case cases[] = {
        {-10.0f, false, false}, // still in range
        {-15.0f, false, true},  // one height below the view, nothing of it drawn
        {-15.0f, true, false},  // ... but something of it still on screen
        {-25.0f, true, true},   // two heights below: goes regardless
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + (c.obstacleOnScreen ? " with an obstacle on screen" : ""));
        Stage* stage = MakeStage("TestStage", {0.0f, c.y});
        ASSERT_TRUE(stage);
        if (c.obstacleOnScreen) {
            // The crate stands in the middle of the view under the game container but is listed as
            // the stage's obstacle, so the stage can be far below while something of it is still
            // visible.
            eng::GameObject* crate = Spawn("ObstCrate", {0.0f, 0.0f}, game->GetGameContainer());
            ASSERT_TRUE(crate);
            stage->obstacles.emplace_back(crate->GetComponent<Obstacle>());
        }
        Step(1); // the visibility pass
        EXPECT_EQ(stage->IsCanDestroy(), c.canDestroy);
        // Removed at once, so the stage is gone before the next case begins.
        eng::DestroyImmediate(stage->gameObject());
    }
}

// At -15 the stage is past the -14.4 limit and nothing of its own is in view, so the shot alone
// decides. It is reached through the shooter's list, not the stage's.
TEST_F(StageStream, AShootersShotOnScreenKeepsItsStage) {
    Stage* stage = MakeStage("TestStage", {0.0f, -15.0f});
    eng::GameObject* cannon = Spawn("ObstCannon", {0.0f, -15.0f}, stage->transform());
    ASSERT_TRUE(cannon);
    auto* shooter = cannon->GetComponent<ObstShooter>();
    stage->obstacles.emplace_back(shooter);
    eng::GameObject* shot = Spawn("ObstPellet", {0.0f, 0.0f}, game->GetGameContainer());
    shooter->obstacles.emplace_back(shot->GetComponent<Obstacle>());
    Step(1);
    EXPECT_FALSE(stage->IsCanDestroy());
    // The test leaves the shot's entry in the shooter's list, so the stage check has to cope with
    // an obstacle that has been destroyed.
    eng::DestroyImmediate(shot);
    Step(1);
    EXPECT_TRUE(stage->IsCanDestroy());
}

// Places a balloon at the origin and one loose checkpoint, without loading a level, so the tests
// move the checkpoint by hand. The shield count starts at 100, far more than these tests can use
// up, and Reaches() measures from that same 100; change both together.
class CheckPoints : public Gameplay {
protected:
    void SetUp() override {
        Gameplay::SetUp();
        eng::GameObject* ball = Spawn("Balloon", {0.0f, 0.0f}, game->GetGameContainer());
        game->balloon = ball->GetComponent<BallController>();
        eng::GameObject* go = eng::GameObject::Create("CheckPoint", game->GetGameContainer());
        point = go->AddComponent<CheckPoint>();
        // Each reach while the shield lasts counts it down, which is how the test sees it.
        game->booster = Booster::Shield;
        game->remainShield = 100;
    }
    int Reaches() const { return 100 - game->remainShield; }
    CheckPoint* point = nullptr;
};

// The distances run 3, 2, 1, 0, 1, 2, 3. A checkpoint cannot know it was closest until the
// distance grows again, so the reach comes at -1 and not at 0.
TEST_F(CheckPoints, AreReachedOnceOneFrameAfterTheClosestApproach) {
    const float heights[] = {3.0f, 2.0f, 1.0f, 0.0f, -1.0f, -2.0f, -3.0f};
    std::vector<int> reaches;
    for (float y : heights) {
        point->transform()->SetPosition({0.0f, y});
        Step(1);
        reaches.push_back(Reaches());
    }
    // Closest at 0 (the fourth frame); reached in the fifth, and never again.
    EXPECT_EQ(reaches, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(point->isReached);
}

TEST_F(CheckPoints, WaitWhileTheCourseStandsStill) {
    point->transform()->SetPosition({0.0f, 1.0f});
    Step(1);
    game->PauseGame(true);
    // An unchanged distance must not count as moving away, or a pause would trigger the
    // checkpoint.
    Step(20); // paused: the stages do not move, the distance stays the same
    EXPECT_EQ(Reaches(), 0);
    game->ResumeGame();
    // The distance falls from 1 to 0.5 and then grows to 0.6 on the other side, which is the
    // reach.
    point->transform()->SetPosition({0.0f, 0.5f});
    Step(1);
    point->transform()->SetPosition({0.0f, -0.6f});
    Step(1);
    EXPECT_EQ(Reaches(), 1);
}

// The same path past a living balloon would be a reach at -1, where the distance grows from 0 to
// 1. The step after Destroy lets the balloon go before the checkpoint moves.
TEST_F(CheckPoints, DoNothingWithoutABalloon) {
    eng::Destroy(game->balloon->gameObject());
    Step(1);
    for (float y : {1.0f, 0.0f, -1.0f}) {
        point->transform()->SetPosition({0.0f, y});
        Step(1);
    }
    EXPECT_FALSE(point->isReached);
}

// Sets up the border between two levels without a running course: the lower stage spans -9.6 to 0,
// the upper one 1.2 to 10.8. The level and index are preset as if the lower stage had already been
// detected. Detect() moves the balloon and asks the controller directly, so a result is there
// without stepping a frame.
class Detection : public Gameplay {
protected:
    void SetUp() override {
        Gameplay::SetUp();
        below = MakeStage("TestStage", {0.0f, -4.8f});
        above = MakeStage("TestStage", {0.0f, 6.0f}); // a gap from 0 to 1.2 between the two
        below->Setup(1, "LVL002");
        above->Setup(0, "LVL003");
        ball = Spawn("Balloon", {0.0f, -4.0f}, game->GetGameContainer())->GetComponent<BallController>();
        ball->Setup(nullptr);
        game->balloon = ball;
        game->curLevel = "LVL002";
        game->curStageIndex = 1;
    }
    void Detect(float y) {
        ball->transform()->SetPosition({0.0f, y});
        game->GetPlayingInfo();
    }
    Stage* below = nullptr;
    Stage* above = nullptr;
    BallController* ball = nullptr;
};

TEST_F(Detection, AGapBetweenStagesChangesNothing) {
    Detect(0.6f); // in the gap, touching neither backdrop
    EXPECT_EQ(game->curLevel, "LVL002");
    EXPECT_EQ(Count("stage_passed"), 0);
    // If the gap had cleared the current level, this pass would report an empty "from" instead of
    // LVL002.
    Detect(6.0f); // into the next level: one pass, from the level before the gap
    EXPECT_EQ(game->curLevel, "LVL003");
    const auto passed = EventsNamed("level_passed");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].fields["from"], "LVL002");
    EXPECT_EQ(passed[0].fields["to"], "LVL003");
}

TEST_F(Detection, ABurstBalloonPassesNothing) {
    ball->isDead = true;
    Detect(6.0f);
    EXPECT_EQ(game->curLevel, "LVL002");
    EXPECT_TRUE(Popups().empty());
    // The same position now counts, so it was the dead flag alone that held the pass back.
    ball->isDead = false;
    Detect(6.0f);
    EXPECT_EQ(Popups(), std::vector<std::string>{"PopupWin"});
}

// Covers four ways a template can be bad: no checkpoints, no Stage component, an unknown address
// and a blank one. The log capture is made first so that it sees every message.
TEST_F(StageStream, BadStageTemplatesAreLoggedAndLeftOut) {
    eng::LogCapture log;
    StartLevel("LVL002");
    const std::size_t before = game->stages.size();
    game->SpawnStage(0, "StartStage0001", "TestStageNoCheckPoints", nullptr);
    game->SpawnStage(1, "LVL002", "NotAStage", nullptr);
    game->SpawnStage(2, "LVL002", "NoSuchStage", nullptr);
    game->SpawnStage(3, "LVL002", "  ", nullptr);
    Step(3);
    EXPECT_TRUE(log.Contains("has no first checkpoint"));
    EXPECT_TRUE(log.Contains("has no Stage component"));
    EXPECT_TRUE(log.Contains("could not be loaded"));
    EXPECT_TRUE(log.Contains("has no template address"));
    EXPECT_EQ(game->stages.size(), before + 1); // only the start stage without checkpoints is placed
    // A request that fails must also leave the pending count; otherwise waits for zero, such as
    // the one in StartLevel, would time out.
    EXPECT_EQ(game->PendingStageCount(), 0);
}

} // namespace
} // namespace gameplay
