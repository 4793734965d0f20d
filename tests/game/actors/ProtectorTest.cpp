// The protector under the finger: the step's arithmetic (MoveTowards, ClaimInScreen) as tables, and the
// drag through real touches: the kept offset, the speed limit, the clamp to the view, the pause.

#include "tests/game/actors/ActorFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/ProtectorController.h"

#include <cmath>

namespace {

using Job = ProtectorController::MoveSystem;
using eng::Vec2;

void ExpectNear(Vec2 got, Vec2 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

TEST(ProtectorMoveTowards, StepsAtMostTheLargestStep) {
    struct Case {
        Vec2 current, target;
        float step;
        Vec2 want;
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, 0.5f, {1, 1}},             // already there
        {{0, 0}, {0.3f, 0.4f}, 0.5f, {0.3f, 0.4f}}, // exactly one step away: arrives
        {{0, 0}, {0.3f, 0.4f}, 2.0f, {0.3f, 0.4f}}, // closer than a step: arrives, no overshoot
        {{0, 0}, {3, 4}, 1.0f, {0.6f, 0.8f}},       // far: one step along the line
        {{2, 2}, {2, -8}, 0.5f, {2, 1.5f}},
        {{0, 0}, {3, 4}, 0.0f, {0, 0}},          // no time, no move
        {{0, 0}, {3, 4}, -1.0f, {-0.6f, -0.8f}}, // a negative step moves away
        {{0, 0}, {3, 4}, -10.0f, {-6, -8}},      // ...however close the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << " to (" << c.target.x << ", " << c.target.y << ")");
        ExpectNear(Job::MoveTowards(c.current, c.target, c.step), c.want);
    }
}

TEST(ProtectorClaimInScreen, KeepsTheMarginFromEveryEdgeOfTheView) {
    struct Case {
        Vec2 camPos, point, size, want;
    };
    const Case cases[] = {
        {{0, 0}, {1, 1}, {0.8f, 0.8f}, {1, 1}},               // inside
        {{0, 0}, {5, 6}, {0.8f, 0.8f}, {1.9f, 4.0f}},         // past the top right
        {{0, 0}, {-5, -6}, {0.8f, 0.8f}, {-1.9f, -4.0f}},     // past the bottom left
        {{0, 0}, {1.9f, -4.0f}, {0.8f, 0.8f}, {1.9f, -4.0f}}, // on the bounds
        {{0, 0}, {-2, 1}, {3, 3}, {0.3f, 1}}, // margin wider than the half-width: lower bound wins
        {{0, 0}, {2, 1}, {3, 3}, {0.3f, 1}},
        {{0, 10}, {0, 0}, {0.8f, 0.8f}, {0, 6.0f}}, // the rectangle follows the camera
    };
    for (const Case& c : cases) {
        Job job;
        job.camPos = c.camPos;
        job.camSize = {2.7f, 4.8f};
        SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
        ExpectNear(job.ClaimInScreen(c.point, c.size), c.want);
    }
}

TEST(ProtectorMoveSystem, ExecuteMovesThenClamps) {
    Vec2 out{};
    Job job;
    job.curPos = {1.5f, 0};
    job.targetPos = {10, 0};
    job.protectorSize = {0.8f, 0.8f};
    job.camSize = {2.7f, 4.8f};
    job.deltaTime = 1.0f / 65.0f;
    job.moveSpeed = 65.0f;
    job.nextPos = &out;
    job.Execute();
    ExpectNear(out, {1.9f, 0}); // one unit towards the finger, held at the edge
}

// --- the drag through touches --------------------------------------------------------------------------

class ProtectorDrag : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        row.Size = 1.0f;
        row.MoveSpeed = 30.0f;
        eng::GameObject* go = Spawn("Protector");
        ASSERT_NE(go, nullptr);
        protector = go->GetComponent<ProtectorController>();
        protector->Setup(&row);
        game->protector = protector;
    }
    void TearDown() override {
        eng::Input::InjectPointerUp(finger);
        ActorTest::TearDown();
    }
    /// Screen pixels of a world point (the view is 540 x 960 pixels, 100 per unit, centred on the origin).
    static Vec2 Screen(Vec2 world) { return {270.0f + world.x * 100.0f, 480.0f + world.y * 100.0f}; }
    void Down(Vec2 world) {
        finger = Screen(world);
        eng::Input::InjectPointerDown(finger);
    }
    void MoveTo(Vec2 world) {
        finger = Screen(world);
        eng::Input::InjectPointerMove(finger);
    }
    Vec2 Pos() const { return protector->transform()->position(); }

    TabulaImpl::Protector row;
    ProtectorController* protector = nullptr;
    Vec2 finger{};
};

TEST_F(ProtectorDrag, SetupCentresOnTheCameraAndMeasuresItsMargin) {
    ExpectNear(Pos(), {0, 0});
    EXPECT_NEAR(protector->camSize.x, 2.7f, 1e-3f);
    EXPECT_NEAR(protector->camSize.y, 4.8f, 1e-3f);
    EXPECT_GT(protector->size, 0.5f);
}

TEST_F(ProtectorDrag, AFingerDownAnywhereLeavesItAndADragMovesItByTheFingersMotion) {
    Down({1.5f, -3.0f});
    Frames(5);
    ExpectNear(Pos(), {0, 0}, 1e-3f);
    MoveTo({2.0f, -2.7f});
    Frames(5);
    ExpectNear(Pos(), {0.5f, 0.3f}, 1e-3f);
}

TEST_F(ProtectorDrag, AFastFingerIsFollowedAtTheRowsSpeed) {
    Down({0, 0});
    Frames(2);
    MoveTo({0, 3.5f});
    Frames(1); // the step sends the body towards the finger...
    Frames(1); // ...and the physics step after it moves it
    const float perFrame = row.MoveSpeed / 65.0f;
    EXPECT_GT(Pos().y, 0.0f);
    EXPECT_LE(Pos().y, 2.0f * perFrame + 1e-3f);
    Frames(20);
    ExpectNear(Pos(), {0, 3.5f}, 1e-3f);
}

TEST_F(ProtectorDrag, NeverLeavesTheViewShrunkByItsMargin) {
    Down({0, 0});
    Frames(2);
    MoveTo({6.0f, 9.0f});
    Frames(40);
    EXPECT_NEAR(Pos().x, 2.7f - protector->size, 1e-3f);
    EXPECT_NEAR(Pos().y, 4.8f - protector->size, 1e-3f);
}

TEST_F(ProtectorDrag, StandsStillWhileTheGameIsPaused) {
    Down({0, 0});
    Frames(2);
    eng::Time::SetTimeScale(0.0f);
    MoveTo({1.0f, 1.0f});
    Frames(10);
    ExpectNear(Pos(), {0, 0}, 1e-3f);
    eng::Time::SetTimeScale(1.0f);
    Frames(10);
    ExpectNear(Pos(), {1.0f, 1.0f}, 1e-3f);
}

// A finger put down while the run was paused is not seen beginning: the offset of the previous touch
// (none yet: zero) is used, so the protector heads for the finger itself.
TEST_F(ProtectorDrag, AFingerPutDownWhileThePauseLastedKeepsTheOldOffset) {
    game->isPausing = true;
    Down({1.0f, -1.0f});
    Frames(3);
    game->isPausing = false;
    Frames(10);
    ExpectNear(Pos(), {1.0f, -1.0f}, 1e-3f);
}

} // namespace
