// The first-run hints: when they show, when the tutorial completes, and the touch that ends a hint.
#include "tests/game/gameplay/GameplayFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Game/Tuts.h"
#include "game/Scripts/Game/UserInfo.h"

namespace gameplay {
namespace {

class Tutorial : public Gameplay {
protected:
    void SetUp() override {
        Gameplay::SetUp();
        UserInfo::Instance().LoadData(GameData{}); // the hints are not done yet
        ball = Spawn("Balloon", {0.0f, -2.4f}, game->GetGameContainer())->GetComponent<BallController>();
        ball->Setup(nullptr);
        game->balloon = ball;
        game->protector =
            Spawn("Protector", {1.0f, 1.0f}, game->GetGameContainer())->GetComponent<ProtectorController>();
    }
    BallController* ball = nullptr;
};

TEST_F(Tutorial, HintsFollowTheStatesOfTheFirstRun) {
    struct Case {
        std::string level;
        int index;
        bool booster;    // the stage under the balloon still has its booster
        bool doneBefore; // the profile already says the tutorial is complete
        bool hint;
        bool doneAfter;
    };
    const Case cases[] = {
        {"StartStage0001", 0, false, false, true, false}, // every run starts with the sideways hint
        {"LVL001", 0, true, false, true, false},          // the booster hint, not complete yet
        {"LVL001", 0, false, false, false, false},        // no booster (none, or collected): nothing
        {"LVL001", 1, true, false, true, true},           // the booster hint, and complete
        {"LVL001", 1, false, false, false, true},         // complete without a hint
        {"LVL002", 1, true, false, false, false},         // another level never completes it
        {"StartStage0001", 0, false, true, false, true},  // once complete, no hints at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level + "#" + std::to_string(c.index) + (c.booster ? " with booster" : ""));
        GameData profile;
        profile.isTutorialCompleted = c.doneBefore;
        UserInfo::Instance().LoadData(profile);
        Stage* stage = MakeStage(c.booster ? "TestStageWithBooster" : "TestStage", {0.0f, 0.0f});
        stage->Setup(c.index, c.level);
        Step(1);
        ASSERT_EQ(ball->GetPlayingStage(), stage);
        ASSERT_EQ(stage->IsHasBooster(), c.booster);

        game->curLevel = c.level;
        game->curStageIndex = c.index;
        game->OnPassStage("", c.level);
        EXPECT_EQ(game->IsShowingTutorial(), c.hint);
        EXPECT_EQ(game->isPausing, c.hint);
        EXPECT_EQ(eng::Time::timeScale(), c.hint ? 0.0f : 1.0f);
        EXPECT_EQ(UserInfo::Instance().IsTutorialCompleted(), c.doneAfter);
        if (c.hint && c.booster) {
            EXPECT_EQ(game->tutorial->hand->position(), game->protector->transform()->position());
        }

        game->EndTutorial();
        game->ResumeGame();
        eng::DestroyImmediate(stage->gameObject());
    }
}

TEST_F(Tutorial, TheStartHintSweepsJustBelowTheBalloon) {
    game->curLevel = "StartStage0001";
    game->OnPassStage("", "StartStage0001");
    ASSERT_TRUE(game->IsShowingTutorial());
    const float third = camera->orthographicSize / 3.0f;
    const eng::Vec2 b = ball->transform()->position();
    EXPECT_EQ(game->tutorial->hand->position(), (b + eng::Vec2{third, -0.5f}));
    // The hand moves on real time while the run is paused.
    Step(30);
    const eng::Vec2 moved = game->tutorial->hand->position();
    EXPECT_LT(moved.x, b.x + third);
    EXPECT_NEAR(moved.y, b.y - 0.5f, 1e-4f);
}

TEST_F(Tutorial, ATouchThatBeginsEndsTheHintButOneAlreadyDownDoesNot) {
    eng::Input::InjectPointerDown({100.0f, 100.0f});
    Step(1);
    game->curLevel = "StartStage0001";
    game->OnPassStage("", "StartStage0001");
    Step(10); // the finger stays down
    EXPECT_TRUE(game->IsShowingTutorial());
    EXPECT_TRUE(game->isPausing);

    eng::Input::InjectPointerUp({100.0f, 100.0f});
    Step(2);
    EXPECT_TRUE(game->IsShowingTutorial());
    eng::Input::InjectPointerDown({200.0f, 300.0f});
    Step(1);
    EXPECT_FALSE(game->IsShowingTutorial());
    EXPECT_FALSE(game->isPausing);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    Step(1);
    EXPECT_EQ(game->GetGameContainer()->gameObject()->GetComponentsInChildren<Tuts>(true).size(), 0u);
}

} // namespace
} // namespace gameplay
