// The balloon: skin, burst and revive, the shield, the "Respawn" trigger, and the stage under it.

#include "tests/game/actors/ActorFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/Scripts/Game/Background.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/BallUICam.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/ProjectileObst.h"
#include "game/Scripts/Game/Stage.h"

#include <algorithm>

namespace {

using eng::Vec2;

// Fixture with a balloon at the origin wearing Skin05, which differs from the spawn helper's
// default, so a skin check cannot pass on the default by accident.
class Balloon : public actortest::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        ball = SpawnBalloon({0.0f, 0.0f}, "Skin05");
        ASSERT_NE(ball, nullptr);
    }
    /// A projectile flying at the balloon from `from`.
    void Shoot(Vec2 from, Vec2 velocity) {
        eng::GameObject* go = Spawn("ObstPellet", from);
        go->GetComponent<ProjectileObst>()->rb2D->SetVelocity(velocity);
    }
    // Counts exact matches in the strings the base fixture records, where a popup request reads
    // like "popup_requested:PopupRevive".
    int Popups(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), "popup_requested:" + name));
    }
    bool BurstEffectShows() const {
        return !ball->GetComponentsInChildren<eng::ParticleEmitter>(false).empty();
    }
    BallController* ball = nullptr;
};

TEST_F(Balloon, SetupAppliesTheSkinAndAnimatesOnRealTime) {
    eng::SkeletonAnimation* view = ball->view.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->skeleton.skinName(), "Skin05");
    EXPECT_TRUE(view->unscaledTime);
    EXPECT_TRUE(view->enabled());
    ASSERT_NE(view->animationState.GetCurrent(0), nullptr);
    EXPECT_EQ(view->animationState.GetCurrent(0)->animationName(), BallController::kAnimationName);
    EXPECT_NE(ball->circleCollider.Get(), nullptr);
    EXPECT_FALSE(ball->isDead);
}

TEST_F(Balloon, AnEmptySkinNameLeavesTheSkinAlone) {
    // A row with no skin name and no row at all are separate cases; both must keep the Skin05 that
    // the fixture applied.
    TabulaImpl::Ball blank;
    ball->Setup(&blank);
    EXPECT_EQ(ball->view->skeleton.skinName(), "Skin05");
    ball->Setup(nullptr);
    EXPECT_EQ(ball->view->skeleton.skinName(), "Skin05");
}

TEST_F(Balloon, AnObstacleBurstsItAndTheReviveOffersComeHalfASecondLaterOnRealTime) {
    Shoot({0.0f, 1.5f}, {0.0f, -8.0f});
    // At 8 units a second the pellet covers the 1.5 units in under 0.19 seconds. The frame count
    // must allow for the hit yet end before the half-second wait does, since no popup may have
    // been requested at the checks below.
    Frames(15);
    ASSERT_TRUE(ball->isDead);
    EXPECT_FALSE(ball->view->enabled()) << "the balloon vanishes, only the burst shows";
    EXPECT_TRUE(BurstEffectShows());
    EXPECT_EQ(Popups("PopupRevive"), 0);
    // A pause in the meantime changes nothing: the wait runs on real time.
    eng::Time::SetTimeScale(0.0f);
    Frames(36);
    EXPECT_EQ(Popups("PopupRevive"), 1);
    EXPECT_EQ(Popups("PopupLose"), 0);
}

TEST_F(Balloon, ASecondBurstInTheRunGoesStraightToTheLosePopup) {
    // Stands for a revive already used in this run. With the counter left alone, the same shot
    // leads to the revive popup instead.
    game->reviveCounter = 1;
    Shoot({0.0f, 1.5f}, {0.0f, -8.0f});
    Frames(60);
    EXPECT_EQ(Popups("PopupRevive"), 0);
    EXPECT_EQ(Popups("PopupLose"), 1);
}

TEST_F(Balloon, TwoHitsInOneFrameBurstItOnce) {
    // Equal distances and equal speeds from opposite sides make both pellets arrive together,
    // after at most 1.2 / 8 = 0.15 seconds. The second hit then meets a balloon that is already
    // burst and must add neither a popup nor an effect.
    Shoot({-1.2f, 0.0f}, {8.0f, 0.0f});
    Shoot({1.2f, 0.0f}, {-8.0f, 0.0f});
    Frames(60);
    EXPECT_TRUE(ball->isDead);
    EXPECT_EQ(Popups("PopupRevive"), 1);
    int effects = 0;
    for (auto& child : ball->gameObject()->children())
        effects += child->name == "BurstVFX";
    EXPECT_EQ(effects, 1) << "one burst effect";
}

TEST_F(Balloon, UnderTheShieldAHitDoesNothingEvenWithTheColliderOn) {
    // Sets the booster directly without calling ShieldActive, so the collider stays on and the
    // pellet can touch the balloon. Survival here therefore rests on the booster alone, not on a
    // missing contact.
    game->booster = Booster::Shield;
    Shoot({0.0f, 1.5f}, {0.0f, -8.0f});
    Frames(60);
    EXPECT_FALSE(ball->isDead);
    EXPECT_EQ(Popups("PopupRevive"), 0);
}

TEST_F(Balloon, TheShieldSwitchesTheColliderOffAndOn) {
    ball->ShieldActive();
    EXPECT_FALSE(ball->circleCollider->enabled());
    ball->ShieldDeactive();
    EXPECT_TRUE(ball->circleCollider->enabled());
}

TEST_F(Balloon, ReviveShowsItAgainAndRemovesTheBurstEffect) {
    Shoot({0.0f, 1.5f}, {0.0f, -8.0f});
    Frames(15);
    ASSERT_TRUE(ball->isDead);
    ball->OnRevice();
    EXPECT_FALSE(ball->isDead);
    EXPECT_TRUE(ball->view->enabled());
    // The flag and the view change within the revive call itself, but the effect is only expected
    // to be gone after a further frame.
    Frames(1);
    EXPECT_FALSE(BurstEffectShows());
    EXPECT_NE(ball->gameObject(), nullptr);
}

TEST_F(Balloon, ARespawnTriggerIsDestroyedOnContactShieldOrNot) {
    eng::GameObject* marker = eng::GameObject::Create("Marker");
    marker->tag = "Respawn";
    // Placed 0.2 from the balloon's centre and given no velocity, so the contact comes from the
    // overlap alone.
    marker->transform()->SetPosition({0.0f, 0.2f});
    auto* body = marker->AddComponent<eng::Rigidbody2D>();
    body->bodyType = eng::RigidbodyType2D::Kinematic;
    body->useFullKinematicContacts = true;
    marker->AddComponent<eng::BoxCollider2D>()->isTrigger = true;
    // A handle reads as null once its object is destroyed, whereas the raw marker pointer would
    // dangle.
    eng::Handle<eng::GameObject> handle(marker);
    Frames(3);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_FALSE(ball->isDead);
}

TEST_F(Balloon, TheStageUnderItIsReadFromTheBackdrop) {
    // Neither value is a valid answer here, so -1 and the empty name below show that a miss
    // overwrites both outputs.
    int index = 7;
    std::string level = "x";
    ball->GetPlayingLevel(index, level);
    EXPECT_EQ(index, -1) << "over empty space";
    EXPECT_EQ(level, "");
    EXPECT_EQ(ball->GetPlayingStage(), nullptr);

    // A collider on the layer without a Background says nothing either.
    eng::GameObject* bare = eng::GameObject::Create("Bare");
    bare->layer = eng::LayerMask::NameToLayer("Background");
    bare->AddComponent<eng::BoxCollider2D>()->size = {4.0f, 4.0f};
    Frames(1);
    ball->GetPlayingLevel(index, level);
    EXPECT_EQ(index, -1);
    // Removed at once so that this collider cannot answer the next lookup in place of the stage's
    // backdrop.
    eng::DestroyImmediate(bare);

    eng::GameObject* stageObject = Spawn("Stage0003", {0.0f, 1.0f});
    ASSERT_NE(stageObject, nullptr);
    auto* stage = stageObject->GetComponent<Stage>();
    // The level name and index come from the backdrop's own identity, set here by hand, while
    // GetPlayingStage must return the Stage that this backdrop belongs to.
    stage->background->GetComponent<Background>()->SetStageInfo("LVL004", 2);
    Frames(1);
    ball->GetPlayingLevel(index, level);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(level, "LVL004");
    EXPECT_EQ(ball->GetPlayingStage(), stage);
}

TEST_F(Balloon, WithoutItsColliderItSaysSoAndStillFindsItsStage) {
    // The circle collider sits on the view's object, not on the balloon's root. Setup has to run
    // again afterwards, since the fixture's first call found the collider in place.
    eng::DestroyImmediate(ball->view->GetComponent<eng::CircleCollider2D>());
    eng::LogCapture log;
    TabulaImpl::Ball row;
    row.SkinName = "Skin01";
    ball->Setup(&row);
    EXPECT_TRUE(log.Contains("circle collider"));
    EXPECT_EQ(ball->GetColliderSize(), 0.0f);
    // The lookup of the stage must not depend on the balloon's collider: its size now reads 0, and
    // the backdrop at the same spot is still found.
    Spawn("Stage0001", {0.0f, 0.0f})->GetComponentInChildren<Background>()->SetStageInfo("LVL001", 0);
    Frames(1);
    int index = -1;
    std::string level;
    ball->GetPlayingLevel(index, level);
    EXPECT_EQ(level, "LVL001");
}

TEST_F(Balloon, ItsCompanionFollowsItButNeverWithoutOne) {
    eng::GameObject* follower = eng::GameObject::Create("Follower");
    follower->transform()->SetPosition({3.0f, 3.0f});
    follower->AddComponent<BallUICam>();
    ball->transform()->SetPosition({1.0f, -2.0f});
    Frames(2);
    EXPECT_EQ(follower->transform()->position(), (Vec2{1.0f, -2.0f}));
    // Only the controller's pointer is cleared; the balloon itself lives on and moves. The
    // follower staying at (1, -2) shows that it goes by the controller's current balloon and holds
    // its last place when there is none.
    game->balloon = nullptr;
    ball->transform()->SetPosition({0.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(follower->transform()->position(), (Vec2{1.0f, -2.0f}));
}

} // namespace
