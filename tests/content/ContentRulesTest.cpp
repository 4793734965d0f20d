// The rules the game's code takes for granted about its content: table rows name templates that exist and
// carry what the code looks for, the course's stages are complete (backdrop, checkpoints, bodies on their
// obstacles), and the sounds the code plays are there.

#include "tests/content/ContentFixture.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/PluginPackages/TabulaImpl/SheetContainer.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"
#include "game/Scripts/Game/Background.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/Buff/Shield.h"
#include "game/Scripts/Game/Buff/ShockWave.h"
#include "game/Scripts/Game/CheckPoint.h"
#include "game/Scripts/Game/Obstacle/AutoDropObst.h"
#include "game/Scripts/Game/Obstacle/MoveObst.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/PassiveObst.h"
#include "game/Scripts/Game/Obstacle/ProjectileObst.h"
#include "game/Scripts/Game/Obstacle/StaticObst.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Global/Constant.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using contenttest::ContentTest;

class ContentRules : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        baked =
            importer.Bake(TabulaImpl::SheetImporter::ReadFolder(eng::Assets::ContentDir() / "data"), tables);
        ASSERT_TRUE(baked);
    }

    /// Every stage template the course can ask for: the start and empty stages and each stage row's.
    std::vector<std::string> StageAddresses() const {
        std::vector<std::string> out{std::string(Constant::Default::FIRST_STAGE_ADDRESS),
                                     std::string(Constant::Default::EMPTY_STAGE_ADDRESS)};
        for (std::size_t i = 0; i < tables.Stages.Count(); ++i)
            out.push_back(tables.Stages[i].PrefabAddress);
        return out;
    }

    TabulaImpl::SheetContainer tables;
    TabulaImpl::SheetImporter importer;
    bool baked = false;
};

bool Covers(const eng::Rect& outer, const eng::Rect& inner, float slack = 0.01f) {
    return outer.xMin() <= inner.xMin() + slack && outer.yMin() <= inner.yMin() + slack &&
           outer.xMax() >= inner.xMax() - slack && outer.yMax() >= inner.yMax() - slack;
}

// --- the tables ----------------------------------------------------------------------------------------

TEST_F(ContentRules, LevelsRunInIdOrderAndEachHasStagesThatExist) {
    // Five pages of twenty on the home screen.
    ASSERT_GE(tables.Levels.Count(), 100u);
    EXPECT_EQ(tables.Levels[0].Id, Constant::Default::LEVEL);
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i) {
        const TabulaImpl::Level& level = tables.Levels[i];
        SCOPED_TRACE(level.Id);
        if (i > 0) {
            EXPECT_LT(tables.Levels[i - 1].Id, level.Id) << "levels out of id order";
        }
        EXPECT_GE(level.Stages.size(), level.Id == Constant::Default::LEVEL ? 2u : 1u);
        for (const auto& ref : level.Stages) {
            ASSERT_NE(ref.Get(), nullptr) << "unresolved stage " << ref.Id();
            auto prefab = eng::Assets::LoadSync<eng::Prefab>(ref.Get()->PrefabAddress);
            ASSERT_NE(prefab, nullptr) << ref.Get()->PrefabAddress;
        }
    }
}

// The gift bar fills by the level run's base reward each time a level is entered for the first time; the
// levels that fill it, playing straight on from the first, carry the gift balloons in the bar's order, and
// no other level does (the level pages mark them).
TEST_F(ContentRules, GiftBalloonsSitOnTheLevelsThatFillTheGiftBar) {
    std::ifstream file(eng::Assets::ContentDir() / "prefabs" / "gameplay" / "GameController.json");
    const auto prefab = nlohmann::json::parse(file, nullptr, false);
    ASSERT_FALSE(prefab.is_discarded());
    float points = 0.0f;
    for (const auto& c : prefab["components"])
        if (c.contains("baseRewardPerLevel"))
            points = c["baseRewardPerLevel"]["gift"].get<float>();
    ASSERT_GT(points, 0.0f);
    float progress = 0.0f;
    std::size_t gift = 0;
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i) {
        const TabulaImpl::Level& level = tables.Levels[i];
        SCOPED_TRACE(level.Id);
        std::string expected;
        if (i > 0) {
            progress += points;
            if (progress >= 100.0f) {
                progress -= 100.0f;
                if (gift < Constant::GIFT.size())
                    expected = Constant::GIFT[gift];
                ++gift;
            }
        }
        if (expected.empty()) {
            EXPECT_FALSE(level.IsHasGift());
        } else {
            ASSERT_TRUE(level.IsHasGift());
            ASSERT_NE(level.GetGift(), nullptr);
            EXPECT_EQ(level.GetGift()->Id, expected);
        }
    }
    EXPECT_GE(gift, Constant::GIFT.size()) << "the course is too short to earn every gift";
}

TEST_F(ContentRules, BalloonRowsNameABalloonWithTheirSkin) {
    std::set<std::string> skins;
    for (std::size_t i = 0; i < tables.Balls.Count(); ++i) {
        const TabulaImpl::Ball& row = tables.Balls[i];
        SCOPED_TRACE(row.Id);
        EXPECT_TRUE(skins.insert(row.SkinName).second) << "two balloons share the skin " << row.SkinName;
        EXPECT_NE(eng::Assets::LoadSync<eng::Sprite>(row.Icon), nullptr) << "icon " << row.Icon;
        eng::GameObject* ball = Spawn(row.PrefabAddress);
        ASSERT_NE(ball, nullptr);
        auto* controller = ball->GetComponent<BallController>();
        ASSERT_NE(controller, nullptr) << "no BallController at the root";
        ASSERT_NE(controller->view.Get(), nullptr);
        EXPECT_NE(controller->view->GetComponent<eng::CircleCollider2D>(), nullptr)
            << "no circle collider on the view";
        const auto& data = controller->view->skeletonData;
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->HasSkin(row.SkinName)) << row.SkinName;
        EXPECT_NE(data->FindAnimation(BallController::kAnimationName), nullptr);
        // The shop marks a tail; the skin must show one exactly then.
        const int tail = data->FindSlot("tail");
        ASSERT_GE(tail, 0);
        const auto& skin = data->skins.at(row.SkinName);
        const bool hasTail = skin.count(tail) && skin.at(tail) != nullptr;
        EXPECT_EQ(hasTail, row.HasTail);
        eng::DestroyImmediate(ball);
    }
    EXPECT_EQ(skins.size(), 20u);
}

TEST_F(ContentRules, ProtectorRowsNameAProtectorTheBoostersRecognise) {
    for (std::size_t i = 0; i < tables.Protectors.Count(); ++i) {
        const TabulaImpl::Protector& row = tables.Protectors[i];
        SCOPED_TRACE(row.Id);
        eng::GameObject* go = Spawn(row.PrefabAddress);
        ASSERT_NE(go, nullptr);
        auto* protector = go->GetComponent<ProtectorController>();
        ASSERT_NE(protector, nullptr);
        ASSERT_NE(protector->view.Get(), nullptr);
        ASSERT_NE(protector->rb2D.Get(), nullptr);
        EXPECT_EQ(protector->rb2D->bodyType, eng::RigidbodyType2D::Kinematic);
        eng::GameObject* viewObject = protector->view->gameObject();
        ASSERT_NE(viewObject->GetComponent<eng::Collider2D>(), nullptr);
        EXPECT_EQ(viewObject->tag, Constant::TAG_PROTECTOR);
        EXPECT_GT(row.MoveSpeed, 0.0f);
        eng::DestroyImmediate(go);
    }
}

TEST_F(ContentRules, EverySoundTheGamePlaysIsThere) {
    for (int i = 0; i <= static_cast<int>(SFX::SFXShowReward); ++i) {
        const char* id = SoundController::ClipId(static_cast<SFX>(i));
        EXPECT_NE(eng::Assets::LoadSync<eng::AudioClip>(id), nullptr) << id;
    }
    for (Track track : {Track::BGMGameplay, Track::BGMHome}) {
        const char* id = SoundController::ClipId(track);
        auto clip = eng::Assets::LoadSync<eng::AudioClip>(id);
        ASSERT_NE(clip, nullptr) << id;
    }
}

// --- the pickups ---------------------------------------------------------------------------------------

TEST_F(ContentRules, PickupsCarryTheirBoosterAndATrigger) {
    struct Case {
        const char* address;
        bool shield;
    };
    for (const Case& c : {Case{"Shield", true}, Case{"Bomb", false}}) {
        SCOPED_TRACE(c.address);
        eng::GameObject* go = Spawn(c.address);
        ASSERT_NE(go, nullptr);
        if (c.shield) {
            EXPECT_NE(go->GetComponent<Shield>(), nullptr);
        } else {
            EXPECT_NE(go->GetComponent<ShockWave>(), nullptr);
        }
        auto* trigger = go->GetComponent<eng::Collider2D>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        EXPECT_NE(go->GetComponent<eng::Rigidbody2D>(), nullptr);
        eng::DestroyImmediate(go);
    }
}

// --- the stage templates -------------------------------------------------------------------------------

TEST_F(ContentRules, StageTemplatesAreCompleteWithBackdropCheckpointsAndBodies) {
    const int backgroundLayer = eng::LayerMask::NameToLayer("Background");
    ASSERT_GE(backgroundLayer, 0);
    std::set<std::string> seen;
    for (const std::string& address : StageAddresses()) {
        if (!seen.insert(address).second)
            continue;
        SCOPED_TRACE(address);
        eng::GameObject* go = Spawn(address);
        ASSERT_NE(go, nullptr);
        auto* stage = go->GetComponent<Stage>();
        ASSERT_NE(stage, nullptr) << "no Stage at the root";
        EXPECT_NE(stage->rb2D.Get(), nullptr);

        // The backdrop: a sprite with Background and a collider on "Background" that covers it.
        eng::SpriteRenderer* sprite = stage->background.Get();
        ASSERT_NE(sprite, nullptr);
        auto* backdrop = sprite->GetComponent<Background>();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(sprite->gameObject()->layer, backgroundLayer);
        auto* area = sprite->GetComponent<eng::Collider2D>();
        ASSERT_NE(area, nullptr) << "the backdrop has no collider";
        eng::Physics2D::SyncTransforms();
        EXPECT_TRUE(Covers(area->bounds(), sprite->bounds())) << "the collider does not cover the backdrop";
        EXPECT_GT(stage->GetSizeY(), 9.0f);
        ASSERT_EQ(backdrop->clouds.size(), 3u);
        for (auto& cloud : backdrop->clouds)
            EXPECT_NE(cloud.Get(), nullptr);
        EXPECT_NE(backdrop->txtLevel.Get(), nullptr);

        // Checkpoints: two or more, lowest first, inside the stage, each a CheckPoint named as such.
        ASSERT_GE(stage->checkPoints.size(), 2u);
        float last = -1e9f;
        for (auto& cp : stage->checkPoints) {
            ASSERT_NE(cp.Get(), nullptr);
            EXPECT_NE(cp->GetComponent<CheckPoint>(), nullptr);
            EXPECT_NE(cp->name().find("CheckPoint"), std::string::npos);
            const float y = cp->position().y;
            EXPECT_GT(y, last);
            EXPECT_LT(std::fabs(y), stage->GetSizeY() * 0.5f);
            last = y;
        }

        // Every obstacle of the stage is listed (so it is set up and stepped) and has a body and a collider:
        // whatever can reach the balloon must report its contact, and the bomb clears only bodies.
        std::set<Obstacle*> listed;
        for (auto& entry : stage->obstacles) {
            ASSERT_NE(entry.Get(), nullptr) << "an empty obstacle entry";
            listed.insert(entry.Get());
        }
        for (Obstacle* o : go->GetComponentsInChildren<Obstacle>(true)) {
            SCOPED_TRACE(o->name());
            EXPECT_TRUE(listed.count(o)) << "not in Stage.obstacles";
            EXPECT_NE(o->GetComponent<eng::Rigidbody2D>(), nullptr);
            EXPECT_NE(o->GetComponent<eng::Collider2D>(), nullptr);
            EXPECT_NE(o->view.Get(), nullptr);
            if (auto* shooter = dynamic_cast<ObstShooter*>(o)) {
                ASSERT_NE(shooter->projectilePrefab, nullptr);
                eng::GameObject* shot = shooter->projectilePrefab->Instantiate();
                ASSERT_NE(shot, nullptr);
                EXPECT_NE(shot->GetComponent<ProjectileObst>(), nullptr);
                EXPECT_NE(shot->GetComponent<eng::Rigidbody2D>(), nullptr);
                EXPECT_GT(shooter->fireRate, 0.0f);
                eng::DestroyImmediate(shot);
            }
            // A static obstacle in the balloon's column could never be avoided.
            if (dynamic_cast<StaticObst*>(o)) {
                const eng::Rect b = o->GetComponent<eng::Collider2D>()->bounds();
                EXPECT_TRUE(b.xMax() < -0.6f || b.xMin() > 0.6f) << "a wall in the balloon's column";
            }
        }

        if (stage->isHasBooster) {
            EXPECT_NE(stage->boosterPos.Get(), nullptr);
            EXPECT_TRUE(stage->booster == Booster::Shield || stage->booster == Booster::Bomb ||
                        stage->booster == Booster::Random);
        }
        eng::DestroyImmediate(go);
    }
}

// Every run and every retry begins on the start stage: the balloon stands on its first checkpoint and the
// first obstacle comes down the balloon's column to it within 4 s at the start stage's speed of 1.
TEST_F(ContentRules, TheStartStageBringsTheFirstObstacleToTheBalloonWithinFourSeconds) {
    eng::GameObject* go = Spawn(std::string(Constant::Default::FIRST_STAGE_ADDRESS));
    ASSERT_NE(go, nullptr);
    auto* stage = go->GetComponent<Stage>();
    ASSERT_NE(stage, nullptr);
    ASSERT_FALSE(stage->checkPoints.empty());
    ASSERT_NE(stage->checkPoints[0].Get(), nullptr);
    EXPECT_FALSE(stage->isHasBooster);
    // Placed first, the stage is centred on the view: the balloon must stand inside it, in the lower half.
    const eng::Vec2 balloon = stage->checkPoints[0]->position();
    EXPECT_LT(balloon.y, 0.0f);
    EXPECT_GT(balloon.y, -stage->GetSizeY() * 0.5f + 1.0f);
    constexpr float kBalloonRadius = 0.33f;
    constexpr float kScroll = 50.0f / 65.0f; // speed 1, world units a second
    eng::Physics2D::SyncTransforms();
    float first = 1e9f;
    for (auto& entry : stage->obstacles) {
        ASSERT_NE(entry.Get(), nullptr);
        const eng::Rect b = entry->GetComponent<eng::Collider2D>()->bounds();
        if (b.xMax() > balloon.x - kBalloonRadius && b.xMin() < balloon.x + kBalloonRadius && b.yMin() > balloon.y)
            first = std::min(first, (b.yMin() - balloon.y - kBalloonRadius) / kScroll);
    }
    EXPECT_LE(first, 4.0f) << "seconds before the first obstacle reaches the balloon";
    EXPECT_GE(first, 1.5f) << "too soon to see it coming";
    eng::DestroyImmediate(go);
}

// A kinematic mover cannot be pushed, so it must keep out of the balloon's way by itself: an endless one
// never crosses the balloon's column, a finite one ends its passes off the column, and one whose passes
// cross the column finishes them above the balloon even at the fastest scroll of any level it is used in.
TEST_F(ContentRules, MoversLeaveTheBalloonsColumnInTime) {
    constexpr float kColumn = 0.6f;       // half-width of what reaches the balloon
    constexpr float kClearance = 1.0f;    // height above the balloon by which a crossing mover is done
    std::map<std::string, float> fastest; // stage template -> fastest scroll it meets, units per second
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i) {
        const TabulaImpl::Level& level = tables.Levels[i];
        float speed = level.Speed;
        for (const auto& ref : level.Stages) {
            if (!ref.Get())
                continue;
            speed += ref.Get()->SpeedIncrease;
            float& v = fastest[ref.Get()->PrefabAddress];
            v = std::max(v, speed * 50.0f / 65.0f);
        }
    }
    const auto crosses = [&](float xMin, float xMax) { return xMax > -kColumn && xMin < kColumn; };
    for (const auto& [address, scroll] : fastest) {
        SCOPED_TRACE(address);
        eng::GameObject* go = Spawn(address);
        ASSERT_NE(go, nullptr);
        eng::Physics2D::SyncTransforms();
        for (MoveObst* m : go->GetComponentsInChildren<MoveObst>(true)) {
            SCOPED_TRACE(m->name());
            const eng::Rect b = m->GetComponent<eng::Collider2D>()->bounds();
            const float dx = m->moveTarget.x;
            const float pathMin = b.xMin() + std::min(0.0f, dx), pathMax = b.xMax() + std::max(0.0f, dx);
            if (m->loop < 0) {
                EXPECT_FALSE(crosses(pathMin, pathMax)) << "an endless mover crosses the balloon's column";
                continue;
            }
            const int passes = std::max(1, m->loop);
            const bool endsAtTarget = m->loopType != eng::LoopType::Yoyo || passes % 2 == 1;
            const float endShift =
                m->loopType == eng::LoopType::Incremental ? dx * passes : (endsAtTarget ? dx : 0.0f);
            EXPECT_FALSE(crosses(b.xMin() + endShift, b.xMax() + endShift))
                << "it stops in the balloon's column";
            if (crosses(pathMin, pathMax)) {
                const float doneAt = m->activeRange.y - passes * m->moveTime * scroll - b.h * 0.5f;
                EXPECT_GE(doneAt, kClearance) << "still crossing when it reaches the balloon";
            }
        }
        eng::DestroyImmediate(go);
    }
}

// Between them the course's stages use every obstacle kind and both boosters.
TEST_F(ContentRules, TheCourseUsesEveryObstacleKindAndBothBoosters) {
    std::map<std::string, int> kinds;
    std::set<Booster> boosters;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i)
        for (const auto& ref : tables.Levels[i].Stages) {
            if (!ref.Get() || !seen.insert(ref.Get()->PrefabAddress).second)
                continue;
            eng::GameObject* go = Spawn(ref.Get()->PrefabAddress);
            ASSERT_NE(go, nullptr);
            auto* stage = go->GetComponent<Stage>();
            ASSERT_NE(stage, nullptr);
            if (stage->isHasBooster)
                boosters.insert(stage->booster);
            for (auto& entry : stage->obstacles) {
                Obstacle* o = entry.Get();
                if (dynamic_cast<AutoDropObst*>(o))
                    ++kinds["AutoDropObst"];
                if (dynamic_cast<MoveObst*>(o))
                    ++kinds["MoveObst"];
                if (dynamic_cast<PassiveObst*>(o))
                    ++kinds["PassiveObst"];
                if (dynamic_cast<StaticObst*>(o))
                    ++kinds["StaticObst"];
                if (auto* shooter = dynamic_cast<ObstShooter*>(o)) {
                    ++kinds["ObstShooter"];
                    eng::GameObject* shot =
                        shooter->projectilePrefab ? shooter->projectilePrefab->Instantiate() : nullptr;
                    if (shot && shot->GetComponent<ProjectileObst>())
                        ++kinds["ProjectileObst"];
                    if (shot)
                        eng::DestroyImmediate(shot);
                }
            }
            eng::DestroyImmediate(go);
        }
    for (const char* kind :
         {"AutoDropObst", "MoveObst", "ObstShooter", "ProjectileObst", "PassiveObst", "StaticObst"})
        EXPECT_GT(kinds[kind], 0) << kind;
    EXPECT_TRUE(boosters.count(Booster::Shield));
    EXPECT_TRUE(boosters.count(Booster::Bomb));
    EXPECT_GE(seen.size(), 60u) << "stage templates in use";
}

} // namespace
