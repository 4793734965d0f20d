// Boosters: the shield's length and end, the bomb's sweep, the templates, the pickup.
#include "tests/game/gameplay/GameplayFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/Buff/Shield.h"
#include "game/Scripts/Game/Buff/ShockWave.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/Obstacle/StaticObst.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/Stage.h"

namespace gameplay {
namespace {

using Boosters = Gameplay;

TEST_F(Boosters, ShieldLengthDependsOnWhereTheBalloonStands) {
    // TestStage at y 0 is 9.6 high with checkpoints at -2.4 and 2.4; with duration 3 the shield lasts 3
    // reaches between them and 4 elsewhere.
    struct Case {
        const char* what;
        // Listed from the bottom up, the order in which they are added to the game's stages.
        std::vector<std::pair<std::string, float>> stages; // template, world y
        float balloonY;
        bool revive;
        int reaches;
    };
    // The lower checkpoint is outside the short range and the upper one inside it: -2.4 gives 4,
    // 2.4 gives 3. With two stages, the upper one's window runs from 9.6 - 9.6 = 0 upwards and
    // takes in the balloon at 1.0. Its first checkpoint is at 9.6 - 2.4 = 7.2, so the balloon is
    // below it and gets 4, where the lower stage alone would give 3. At 30 no window reaches the
    // balloon.
    const Case cases[] = {
        {"below the first checkpoint", {{"TestStage", 0.0f}}, -3.0f, false, 4},
        {"at the first checkpoint", {{"TestStage", 0.0f}}, -2.4f, false, 4},
        {"between the checkpoints", {{"TestStage", 0.0f}}, 0.0f, false, 3},
        {"at the second checkpoint", {{"TestStage", 0.0f}}, 2.4f, false, 3},
        {"above the second checkpoint", {{"TestStage", 0.0f}}, 3.0f, false, 4},
        {"a stage with one checkpoint", {{"TestStageOneCheckPoint", 0.0f}}, 0.0f, false, 4},
        {"the revive shield", {{"TestStage", 0.0f}}, -3.0f, true, 3},
        // The scan starts at the top and its window is a full height each way: the stage above wins.
        {"two stages, the upper one's window", {{"TestStage", 0.0f}, {"TestStage", 9.6f}}, 1.0f, false, 4},
        {"no stage around the balloon", {{"TestStage", 0.0f}}, 30.0f, false, 4},
    };
    // No level is started here, so the balloon is made and handed to the game by hand. One balloon
    // serves all cases and is only moved.
    BallController* ball = Spawn("Balloon", {}, game->GetGameContainer())->GetComponent<BallController>();
    game->balloon = ball;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->stages.clear();
        std::vector<eng::GameObject*> made;
        for (const auto& [address, y] : c.stages) {
            Stage* stage = MakeStage(address, {0.0f, y});
            ASSERT_TRUE(stage);
            game->stages.emplace_back(stage);
            made.push_back(stage->gameObject());
        }
        ball->transform()->SetPosition({0.0f, c.balloonY});
        EXPECT_EQ(game->GetDuration(3, c.revive), c.reaches);
        // The stages go at once and not at the end of a frame, as the cases run without a step
        // between them and a leftover stage could be found by the next scan.
        for (eng::GameObject* go : made)
            eng::DestroyImmediate(go);
    }
    // The last case's stages are destroyed by now, so the game must not keep entries for them.
    game->stages.clear();
}

// The shield is counted in calls of OnReachSpawnPos and not in seconds. While it lasts, the
// colliders of both the balloon and the protector are off, and the last reach gives both back and
// runs the completion once.
TEST_F(Boosters, TheShieldEndsAfterItsCountAndGivesTheCollidersBack) {
    StartLevel("LVL002");
    BallController* ball = game->balloon.Get();
    ProtectorController* protector = game->protector.Get();
    eng::Collider2D* guard = protector->view->GetComponent<eng::Collider2D>();
    ASSERT_TRUE(ball->circleCollider && guard);
    int completions = 0;
    // The duration of 3 becomes 4 reaches, because the balloon is not past the first checkpoint of
    // its stage.
    game->ActiveBoosterShield(20.0f, 3, false, [&] { ++completions; });
    EXPECT_EQ(game->booster, Booster::Shield);
    EXPECT_FLOAT_EQ(game->GetMoveSpeed(), 20.0f);
    EXPECT_FALSE(ball->circleCollider->enabled());
    EXPECT_FALSE(guard->enabled());
    ASSERT_TRUE(game->shieldVFX);
    EXPECT_EQ(game->shieldVFX->transform()->parent(), ball->transform());
    const int reaches = game->remainShield; // the balloon stands on the start stage's first checkpoint
    EXPECT_EQ(reaches, 4);

    // A second shield while one lasts changes nothing.
    game->ActiveBoosterShield(99.0f, 1, true, [&] { completions += 100; });
    // The refused call asked for speed 99, one reach and a callback adding 100, so any part of it
    // that got through would show in the speed, the count or the completions.
    EXPECT_FLOAT_EQ(game->boosterShieldSpeed, 20.0f);
    EXPECT_EQ(game->remainShield, reaches);

    // Three of the four reaches are spent here, which leaves the shield on its last one.
    for (int i = 1; i < reaches; ++i)
        game->OnReachSpawnPos();
    EXPECT_EQ(game->booster, Booster::Shield);
    EXPECT_EQ(completions, 0);
    game->OnReachSpawnPos();
    EXPECT_EQ(game->booster, Booster::None);
    EXPECT_TRUE(ball->circleCollider->enabled());
    EXPECT_TRUE(guard->enabled());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Count("booster_ended"), 1);
    game->OnReachSpawnPos(); // no shield: nothing
    EXPECT_EQ(completions, 1);
    // The effect's reference is checked only after a frame has passed, since its removal need not
    // be complete within the call that ends the shield.
    Step(1);
    EXPECT_FALSE(game->shieldVFX);
}

// Five objects try the sweep: a crate on screen, a crate off screen, a visible obstacle without a
// body, a shooter off screen and its shot on screen. Only the first and the last go, so the event
// counts 2.
TEST_F(Boosters, TheBombClearsWhatIsOnScreenAndHasABody) {
    StartLevel("LVL002");
    Stage* stage = MakeStage("TestStage", {0.0f, 0.0f});
    game->stages.emplace_back(stage);
    // Being a child of the stage is not enough: the obstacle is also entered in the stage's own
    // list, as the hand-made stage does not do this for objects spawned later.
    const auto add = [&](const std::string& address, eng::Vec2 at) {
        eng::GameObject* go = Spawn(address, at, stage->transform());
        stage->obstacles.emplace_back(go->GetComponent<Obstacle>());
        return go;
    };
    eng::GameObject* onScreen = add("ObstCrate", {0.5f, 1.0f});
    eng::GameObject* offScreen = add("ObstCrate", {0.5f, 20.0f});
    // A visible obstacle without a rigid body of its own.
    eng::GameObject* bodiless = eng::GameObject::Create("Bodiless", stage->transform());
    auto* picture = bodiless->AddComponent<eng::SpriteRenderer>();
    // The borrowed picture makes this obstacle as visible as the crate, so the missing body is
    // what spares it.
    picture->sprite = onScreen->GetComponent<eng::SpriteRenderer>()->sprite;
    auto* still = bodiless->AddComponent<StaticObst>();
    still->view = picture;
    stage->obstacles.emplace_back(still);
    // A shooter off screen whose shot is on screen.
    eng::GameObject* cannon = add("ObstCannon", {2.4f, 30.0f});
    eng::GameObject* shot = Spawn("ObstPellet", {-1.0f, 0.0f}, game->GetGameContainer());
    // The shot hangs under the game container and is in no stage's list. The shooter's list is its
    // link to the stage, so shots must be looked up there even when the shooter itself is off
    // screen and stays.
    cannon->GetComponent<ObstShooter>()->obstacles.emplace_back(shot->GetComponent<Obstacle>());
    Step(1); // the visibility pass

    game->ActiveBoosterBomb();
    EXPECT_EQ(game->booster, Booster::Bomb);
    // The request to destroy is read directly after the bomb, with no frame between, so the
    // objects can still be asked.
    EXPECT_TRUE(onScreen->destroyRequested());
    EXPECT_TRUE(shot->destroyRequested());
    EXPECT_FALSE(offScreen->destroyRequested());
    EXPECT_FALSE(bodiless->destroyRequested());
    EXPECT_FALSE(cannon->destroyRequested());
    const auto cleared = EventsNamed("obstacles_cleared");
    ASSERT_EQ(cleared.size(), 1u);
    // One event covers the whole sweep; it is not sent once per obstacle.
    EXPECT_EQ(cleared[0].fields["count"], 2);
    ASSERT_TRUE(game->bombVFX);
    EXPECT_EQ(game->bombVFX->transform()->position(), game->protector->transform()->position());
}

// An empty sweep sends no obstacles_cleared at all, not one with a count of 0. The bomb still
// counts as used: it ends as a booster and shows its effect.
TEST_F(Boosters, ABombWithNothingOnScreenRemovesNothing) {
    StartLevel("LVL002");
    game->ActiveBoosterBomb();
    EXPECT_EQ(Count("obstacles_cleared"), 0);
    EXPECT_EQ(Count("booster_ended"), 1);
    EXPECT_TRUE(game->bombVFX);
}

TEST_F(Boosters, TemplatesAreChosenByKind) {
    ASSERT_EQ(game->boosterPrefabs.size(), 2u);
    // The second argument is a null pointer that only carries the type to look for; it is never
    // followed. The template is built detached, so looking into it puts nothing into the scene.
    auto carries = [](const std::shared_ptr<eng::Prefab>& prefab, auto* kind) {
        auto root = prefab->BuildDetached();
        return root && root->GetComponent<std::remove_pointer_t<decltype(kind)>>() != nullptr;
    };
    EXPECT_TRUE(carries(game->ChooseBooster(Booster::Shield), static_cast<Shield*>(nullptr)));
    EXPECT_TRUE(carries(game->ChooseBooster(Booster::Bomb), static_cast<ShockWave*>(nullptr)));
    // These kinds name neither the shield nor the bomb, yet each must get some template while
    // there are any to choose from.
    for (Booster any : {Booster::Random, Booster::None, Booster::Freeze})
        EXPECT_TRUE(game->ChooseBooster(any));

    // Before the templates arrive (or when none loaded) a slot simply stays empty.
    eng::LogCapture log;
    game->boosterPrefabs.clear();
    EXPECT_FALSE(game->ChooseBooster(Booster::Random));
    EXPECT_FALSE(game->ChooseBooster(Booster::Shield));
    Stage* stage = MakeStage("TestStageWithBooster", {0.0f, 0.0f});
    // Setup runs with the template list empty, and the slot has to come through it without a
    // booster.
    stage->Setup(0, "LVL002");
    EXPECT_FALSE(stage->IsHasBooster());
}

TEST_F(Boosters, TheProtectorPicksUpAStagesBooster) {
    StartLevel("LVL002");
    // The stage stands far above the protector, so the pickup happens only once the test moves it
    // there.
    Stage* stage = MakeStage("TestStageWithBooster", {0.0f, 20.0f});
    stage->Setup(0, "LVL002");
    ASSERT_TRUE(stage->IsHasBooster());
    eng::GameObject* pickup = stage->boosterSpawned.Get();
    EXPECT_EQ(pickup->transform()->position(), stage->GetBoosterPos());
    // Bring the pickup onto the protector.
    pickup->transform()->SetParent(nullptr, true);
    // The pickup was taken out of the stage first, so a moving stage cannot carry it away from the
    // protector again.
    pickup->transform()->SetPosition(game->protector->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return Count("booster_picked") == 1; }, 5));
    // A frame is allowed to pass after the event before the slot is expected to be empty.
    Step(1);
    EXPECT_FALSE(stage->IsHasBooster());
    EXPECT_EQ(EventsNamed("booster_picked")[0].fields["kind"], "Shield");
    EXPECT_EQ(game->booster, Booster::Shield);
}

// The game's own shield pickup rushes the course at its speed of 100: 100 x 50 / 65 world units a second,
// whatever the level's speed, until its checkpoint reaches are spent.
TEST_F(Boosters, TheShieldPickupRushesTheCourseAtItsSpeed) {
    StartLevel("LVL001");
    // This stage only supplies the pickup and is never added to the game's stages, so the stage
    // measured below is one of the level's own.
    Stage* slot = MakeStage("TestStageWithBooster", {0.0f, 20.0f});
    slot->Setup(0, "LVL001");
    ASSERT_TRUE(slot->IsHasBooster());
    eng::GameObject* pickup = slot->boosterSpawned.Get();
    ASSERT_NE(pickup->GetComponent<Shield>(), nullptr);
    pickup->transform()->SetParent(nullptr, true);
    pickup->transform()->SetPosition(game->protector->transform()->position());
    // The wait is for the booster to start, since the speed changes with the shield and not with
    // the touch.
    ASSERT_TRUE(RunUntil([&] { return Count("booster_started") == 1; }, 5));
    ASSERT_FALSE(game->stages.empty());
    Stage* course = game->stages.back().Get();
    ASSERT_NE(course, nullptr);
    Step(1);
    // The course moves down past the balloon, so the earlier height less the later one is
    // positive.
    const float before = course->transform()->position().y;
    Step(1);
    // The shield must still be on after the measured frame; had it just ended, the distance could
    // be that of the level's own speed.
    ASSERT_EQ(game->booster, Booster::Shield);
    const float perFrame = before - course->transform()->position().y;
    // The first division by 65 belongs to the speed, about 76.9 units a second, and the second
    // turns that into one frame at 65 frames a second, about 1.18 units.
    EXPECT_NEAR(perFrame, 100.0f * 50.0f / 65.0f / 65.0f, 0.01f);
    EXPECT_FLOAT_EQ(game->GetMoveSpeed(), 100.0f);
}

} // namespace
} // namespace gameplay
