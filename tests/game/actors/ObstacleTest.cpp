// The obstacle kinds: the activation band and its latch, the shooter's timing and its projectiles' kill
// line, the move's passes, and the bomb effect's conditions.

#include "tests/game/actors/ActorFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/AutoDropObst.h"
#include "game/Scripts/Game/Obstacle/MoveObst.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/PassiveObst.h"
#include "game/Scripts/Game/Obstacle/ProjectileObst.h"
#include "game/Scripts/Game/Obstacle/StaticObst.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

// Exercises obstacles against a balloon that SetUp puts at the world origin. Make spawns a prefab
// by address and hands back its component; tests then call Setup and drive the hooks directly
// (ManualUpdate, CheckToActive, Active, OnCollide) or let Frames run physics and tweens. The
// activation band is relative to the balloon, so moving the balloon with MoveBalloonTo takes an
// obstacle in or out of its band without touching the obstacle. The derived Shooter fixture adds a
// cannon and a Run helper that reports the frames in which it fired.
class Obstacles : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        ball = SpawnBalloon({0.0f, 0.0f});
        ASSERT_NE(ball, nullptr);
    }
    template <class T> T* Make(const std::string& address, Vec2 at) {
        eng::GameObject* go = Spawn(address, at);
        return go ? go->GetComponent<T>() : nullptr;
    }
    void MoveBalloonTo(float y) { ball->transform()->SetPosition({0.0f, y}); }

    BallController* ball = nullptr;
};

// --- the band -------------------------------------------------------------------------------------------

TEST_F(Obstacles, TheBandIncludesBothEdgesAndNothingBeyond) {
    struct Case {
        float height; // obstacle above the balloon
        bool active;
    };
    // The balloon stands at y = 0, so the height is also the difference the band is compared with:
    // against {-5, 10} a drop at 10 is in and one at 10.01 is out.
    const Case cases[] = {{10.0f, true}, {10.01f, false}, {-5.0f, true}, {-5.01f, false},
                          {0.0f, true},  {3.0f, true},    {40.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto* drop = Make<AutoDropObst>("ObstSpikeBall", {2.0f, c.height});
        ASSERT_NE(drop, nullptr);
        drop->activeRange = {-5.0f, 10.0f};
        drop->Setup();
        drop->ManualUpdate();
        EXPECT_EQ(drop->isActive, c.active);
        EXPECT_EQ(drop->rb2D->bodyType,
                  c.active ? eng::RigidbodyType2D::Dynamic : eng::RigidbodyType2D::Kinematic);
        eng::DestroyImmediate(drop->gameObject());
    }
}

// The band is judged on the exact world height even where a cheaper first look is taken: an obstacle deep in
// a turned and scaled hierarchy whose top just moved, with the band's edges on its exact height and one step
// of the last place beyond it.
TEST_F(Obstacles, TheBandEdgesHoldExactlyUnderAMovedHierarchy) {
    MoveBalloonTo(-2.4f);
    std::vector<eng::GameObject*> levels;
    eng::Transform* parent = nullptr;
    for (int i = 0; i < 8; ++i) {
        eng::GameObject* level = eng::GameObject::Create("level" + std::to_string(i));
        if (parent)
            level->transform()->SetParent(parent, false);
        level->transform()->SetLocalPosition({0.37f * static_cast<float>(i), 1.3f + 0.71f * static_cast<float>(i)});
        // Levels 0, 3 and 6 turn by 7.5 degrees and the other five by -3.25, 6.25 in sum. With the
        // uneven scales at levels 2 and 5 the drop's world height then depends on the x offsets
        // too and is no plain sum of heights.
        level->transform()->SetLocalRotation(i % 3 == 0 ? 7.5f : -3.25f);
        level->transform()->SetLocalScale({i == 2 ? 1.25f : 1.0f, i == 5 ? 0.8f : 1.0f});
        levels.push_back(level);
        parent = level->transform();
    }
    auto* drop = Make<AutoDropObst>("ObstSpikeBall", {});
    ASSERT_NE(drop, nullptr);
    drop->transform()->SetParent(parent, false);
    drop->transform()->SetLocalPosition({0.3f, 0.45f});
    eng::Transform* top = levels.front()->transform();
    for (const float topY : {-30.0f, -7.77f, 0.0f, 12.5f, 96.125f}) {
        SCOPED_TRACE(topY);
        top->SetLocalPosition({0.5f, topY});
        // Taken from the same two world positions and rounded as a float, so the edges below can
        // be set to the last place. With d = 3 the range {3, 8} holds the drop, while
        // {nextafter(3, INFINITY), 8} starts one float above it and does not.
        const float d = drop->transform()->position().y - ball->transform()->position().y;
        struct Case {
            Vec2 range;
            bool inside;
        };
        const Case cases[] = {{{d, d + 5.0f}, true},
                              {{d - 5.0f, d}, true},
                              {{std::nextafter(d, INFINITY), d + 5.0f}, false},
                              {{d - 5.0f, std::nextafter(d, -INFINITY)}, false},
                              {{d - 1.0f, d + 1.0f}, true},
                              {{d + 1.0f, d + 2.0f}, false}};
        for (const Case& c : cases) {
            // Moved away and back: the same exact pose, but nothing kept from it.
            top->SetLocalPosition({0.5f, topY + 1.0f});
            top->SetLocalPosition({0.5f, topY});
            EXPECT_EQ(drop->IsInActiveRange(c.range), c.inside) << c.range.x << " .. " << c.range.y;
        }
    }
    eng::DestroyImmediate(levels.front());
}

TEST_F(Obstacles, WithoutABalloonNothingWakes) {
    auto* drop = Make<AutoDropObst>("ObstSpikeBall", {2.0f, 1.0f});
    ASSERT_NE(drop, nullptr);
    drop->Setup();
    // Clears the game's reference; the balloon object itself stays in the world. The update has to
    // stop at the null instead of measuring a distance.
    game->balloon = nullptr;
    drop->ManualUpdate();
    EXPECT_FALSE(drop->isActive);
}

TEST_F(Obstacles, LatchedKindsStayAwakeTheShooterFollowsTheBand) {
    auto* drop = Make<AutoDropObst>("ObstSpikeBall", {2.0f, 5.0f});
    auto* bar = Make<MoveObst>("ObstBar", {-2.0f, 5.0f});
    auto* cannon = Make<ObstShooter>("ObstCannon", {-2.45f, 5.0f});
    for (Obstacle* o : std::initializer_list<Obstacle*>{drop, bar, cannon})
        o->Setup();
    drop->activeRange = bar->activeRange = cannon->activeRange = {-5.0f, 10.0f};
    drop->ManualUpdate();
    bar->ManualUpdate();
    cannon->CheckToActive();
    EXPECT_TRUE(drop->isActive);
    EXPECT_TRUE(bar->isActive);
    EXPECT_TRUE(cannon->isActive);
    // From 5 above the balloon the three are now 35 above it, far outside the upper edge of 10.
    // The next updates show which kinds keep isActive once set and which recompute it.
    MoveBalloonTo(-30.0f);
    drop->ManualUpdate();
    bar->ManualUpdate();
    cannon->CheckToActive();
    EXPECT_TRUE(drop->isActive);
    EXPECT_TRUE(bar->isActive);
    EXPECT_FALSE(cannon->isActive);
}

TEST_F(Obstacles, AReleasedDropStartsWithTheStreamsVelocity) {
    auto* drop = Make<AutoDropObst>("ObstSpikeBall", {2.0f, 5.0f});
    drop->Setup();
    drop->Active();
    const Vec2 stream = game->GetMoveVelocity();
    // Rules out a comparison of two zeros: a stream at rest would match a drop released without a
    // velocity. No frame runs between Active and the check, so gravity has not changed the speed
    // yet.
    EXPECT_LT(stream.y, 0.0f);
    EXPECT_EQ(drop->rb2D->bodyType, eng::RigidbodyType2D::Dynamic);
    EXPECT_NEAR(drop->rb2D->velocity().y, stream.y, 1e-4f);
}

// Something hitting a waiting drop (or a passive obstacle) sets it going before the balloon is near.
TEST_F(Obstacles, AHitWakesAWaitingDropAndAPassiveObstacle) {
    auto* drop = Make<AutoDropObst>("ObstSpikeBall", {-1.5f, 20.0f});
    auto* crate = Make<PassiveObst>("ObstCrate", {1.5f, 20.0f});
    drop->Setup();
    crate->Setup();
    for (float x : {-1.5f, 1.5f}) {
        auto* pellet = Make<ProjectileObst>("ObstPellet", {x, 21.0f});
        // Starting one unit above its target at 8 units a second downwards, a pellet covers about
        // 2.5 units in the 20 frames below (20 / 65 s), enough to hit.
        pellet->rb2D->SetVelocity({0.0f, -8.0f});
    }
    Frames(20);
    drop->ManualUpdate();
    EXPECT_TRUE(drop->isActive);
    EXPECT_EQ(drop->rb2D->bodyType, eng::RigidbodyType2D::Dynamic);
    EXPECT_TRUE(crate->isActive);
    EXPECT_EQ(crate->rb2D->bodyType, eng::RigidbodyType2D::Dynamic);
}

// --- the shooter ----------------------------------------------------------------------------------------

class Shooter : public Obstacles {
protected:
    void SetUp() override {
        Obstacles::SetUp();
        // One unit above the balloon and so inside the band set below; the cannon stays active
        // until a test moves the balloon away.
        cannon = Make<ObstShooter>("ObstCannon", {-2.45f, 1.0f});
        ASSERT_NE(cannon, nullptr);
        cannon->activeRange = {-5.0f, 10.0f};
    }
    /// Steps the shooter once per frame for `frames` frames; returns the frames (0-based) that fired.
    std::vector<int> Run(int frames) {
        std::vector<int> fired;
        for (int i = 0; i < frames; ++i) {
            // `shots` is the largest list size seen so far and outlives the call, so a list that
            // shrinks and is filled again up to that size does not count as firing. The returned
            // indexes start from 0 at each call.
            const std::size_t before = shots;
            cannon->ManualUpdate();
            shots = std::max(shots, cannon->obstacles.size());
            if (cannon->obstacles.size() > before)
                fired.push_back(i);
            Frames(1);
        }
        return fired;
    }
    ObstShooter* cannon = nullptr;
    std::size_t shots = 0;
};

TEST_F(Shooter, FiresInTheFirstActiveFrameThenEveryFireRate) {
    cannon->fireRate = 0.1f; // 6.5 frames of 1/65 s: the count reaches it on the 7th
    cannon->Setup();
    // The count starts from zero at a shot and the half frame left over is dropped: seven frames
    // separate two shots. Carrying the remainder over would put the third at frame 13 (2 x 6.5)
    // instead of 14.
    EXPECT_EQ(Run(15), (std::vector<int>{0, 7, 14}));
}

TEST_F(Shooter, AFireRateOfZeroFiresInEveryActiveFrame) {
    cannon->fireRate = 0.0f;
    cannon->Setup();
    EXPECT_EQ(Run(4), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Shooter, TimeCountedBeforeLeavingTheBandStillCounts) {
    cannon->fireRate = 0.1f;
    cannon->Setup();
    EXPECT_EQ(Run(4), (std::vector<int>{0})); // a shot, then three frames counted
    MoveBalloonTo(-40.0f);
    // The time away is not counted. If it were, the three frames from before plus these twenty
    // would exceed seven and the next Run would fire at index 0.
    EXPECT_TRUE(Run(20).empty());
    MoveBalloonTo(0.0f);
    EXPECT_EQ(Run(6), (std::vector<int>{3})); // four more frames make seven
}

TEST_F(Shooter, ShotsAreSetUpPushedAlongTheBarrelAndLiveUnderTheGameContainer) {
    cannon->fireRate = 10.0f;
    cannon->shootAngle = -30.0f;
    cannon->Setup();
    EXPECT_NEAR(cannon->transform()->rotation(), -30.0f, 1e-4f);
    Run(3);
    ASSERT_EQ(cannon->obstacles.size(), 1u);
    auto* shot = dynamic_cast<ProjectileObst*>(cannon->obstacles[0].Get());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->transform()->parent(), game->gameContainer.Get());
    const Vec2 v = shot->rb2D->velocity();
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.y, 0.0f);
    // 57.29578 turns radians into degrees. The velocity is read after the physics steps of Run, so
    // the tolerance is wider than the one for the barrel.
    EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, -30.0f, 0.5f);
}

TEST_F(Shooter, AShotBelowTheKillLineGoesOnlyWhileItsShooterIsActive) {
    cannon->fireRate = 100.0f;
    cannon->Setup();
    Run(1);
    ASSERT_EQ(cannon->obstacles.size(), 1u);
    eng::Handle<Obstacle> shot = cannon->obstacles[0];
    shot->transform()->SetPosition({0.0f, -5.4f}); // the view's lower edge is -4.8, the kill line -5.3
    MoveBalloonTo(-40.0f);
    // At -5.4 the shot is already below the line, but the cannon is 41 units above the balloon and
    // inactive, so its update leaves the shot alone. The same call after the balloon's return
    // removes it.
    cannon->ManualUpdate();
    EXPECT_NE(shot.Get(), nullptr);
    MoveBalloonTo(0.0f);
    cannon->ManualUpdate();
    EXPECT_EQ(shot.Get(), nullptr) << "destroyed at once, not at the end of the frame";
}

TEST_F(Shooter, DestroyingTheShooterTakesItsShotsAlong) {
    cannon->fireRate = 0.0f;
    cannon->Setup();
    Run(3);
    // A copy, because the cannon's own list goes away with the cannon.
    std::vector<eng::Handle<Obstacle>> listed = cannon->obstacles;
    ASSERT_EQ(listed.size(), 3u);
    eng::DestroyImmediate(listed[1]->gameObject()); // one already gone is skipped
    eng::Destroy(cannon->gameObject());
    Frames(1);
    for (auto& s : listed)
        EXPECT_EQ(s.Get(), nullptr);
}

TEST_F(Shooter, ShotsGoInTheSameMomentAsTheirShooter) {
    cannon->fireRate = 0.0f;
    cannon->Setup();
    Run(2);
    std::vector<eng::Handle<Obstacle>> listed = cannon->obstacles;
    ASSERT_EQ(listed.size(), 2u);
    eng::DestroyImmediate(cannon->gameObject());
    for (auto& s : listed)
        EXPECT_EQ(s.Get(), nullptr) << "a shot outlived its shooter until the end of the frame";
}

// --- the move -------------------------------------------------------------------------------------------

TEST_F(Obstacles, AMoveMakesItsPassesEachOneWayAndEndlessForMinusOne) {
    struct Case {
        int loop;
        bool endsAtTarget; // after all passes
        bool endless;
    };
    // The target is an offset: from x = -1 with {2, 0} one pass ends at 1. With Yoyo an odd number
    // of passes ends there and an even number back at -1; 0 counts as one pass, and negative
    // values run on without end.
    const Case cases[] = {{0, true, false}, {1, true, false},  {2, false, false},
                          {3, true, false}, {-1, false, true}, {-3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        auto* saw = Make<MoveObst>("ObstSaw", {-1.0f, 20.0f});
        ASSERT_NE(saw, nullptr);
        saw->moveTarget = {2.0f, 0.0f};
        saw->moveTime = 0.1f;
        saw->loop = c.loop;
        saw->loopType = eng::LoopType::Yoyo;
        saw->canStop = false;
        saw->Setup();
        saw->Active();
        Frames(40); // 0.6 s: long enough for three passes
        const float x = saw->transform()->position().x;
        if (c.endless) {
            // Kill returns how many tweens it stopped, so a count above zero proves that one was
            // still running.
            EXPECT_TRUE(eng::Tween::Kill(saw->transform()) > 0) << "still moving";
        } else {
            EXPECT_NEAR(x, c.endsAtTarget ? 1.0f : -1.0f, 1e-3f);
        }
        eng::DestroyImmediate(saw->gameObject());
    }
}

TEST_F(Obstacles, ACollisionStopsAStoppableMoveWhereItIsAndOnlyAfterActivation) {
    auto* bar = Make<MoveObst>("ObstBar", {-1.0f, 20.0f});
    bar->moveTarget = {4.0f, 0.0f};
    bar->moveTime = 1.0f;
    bar->loop = 1;
    bar->canStop = true;
    bar->Setup();
    bar->OnCollide(); // before activation: nothing to stop
    bar->Active();
    Frames(20);
    // After 20 of the 65 frames the move takes, the bar is still under way. A position past -1
    // also shows that the early OnCollide did not block the later start.
    const float stoppedAt = bar->transform()->position().x;
    EXPECT_GT(stoppedAt, -1.0f);
    bar->OnCollide();
    Frames(20);
    EXPECT_NEAR(bar->transform()->position().x, stoppedAt, 1e-4f);
}

// --- the bomb -------------------------------------------------------------------------------------------

TEST_F(Obstacles, TheBombTakesVisibleObstaclesWithABodyAndLeavesTheRest) {
    game->destroyObstVFXPrefab = eng::Assets::LoadSync<eng::Prefab>("DestroyObstVFX");
    ASSERT_NE(game->destroyObstVFXPrefab, nullptr);
    eng::Handle<Obstacle> onScreen = Make<Obstacle>("ObstCrate", {1.0f, 2.0f});
    eng::Handle<Obstacle> offScreen = Make<Obstacle>("ObstCrate", {1.0f, 30.0f});
    eng::GameObject* plain = eng::GameObject::Create("NoBody");
    plain->transform()->SetPosition({-1.0f, 2.0f});
    auto* picture = plain->AddComponent<eng::SpriteRenderer>();
    picture->sprite = eng::Assets::LoadSync<eng::Sprite>("ObstacleSprites[Block]");
    auto* bodiless = plain->AddComponent<StaticObst>();
    bodiless->view = picture;
    eng::Handle<Obstacle> noBody = bodiless;
    Frames(1); // the visibility pass
    ASSERT_TRUE(onScreen->IsVisible());
    ASSERT_FALSE(offScreen->IsVisible());
    ASSERT_TRUE(noBody->IsVisible());

    for (auto& o : {onScreen, offScreen, noBody})
        o->OnActiveBoosterBomb();
    auto effect = [] { return eng::World::Current()->Find("DestroyObstVFX"); };
    EXPECT_NE(effect(), nullptr);
    Frames(1);
    EXPECT_EQ(onScreen.Get(), nullptr);
    EXPECT_NE(offScreen.Get(), nullptr);
    EXPECT_NE(noBody.Get(), nullptr);
    // With the frame above this makes 61, about 0.94 s, and the effect is still there; ten more
    // make 71, about 1.09 s, past its one second.
    Frames(60); // the effect goes one second after it came
    EXPECT_NE(effect(), nullptr);
    Frames(10);
    EXPECT_EQ(effect(), nullptr);
}

} // namespace
