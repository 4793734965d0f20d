/*
 * Runs one stage of a level: Setup prepares its obstacles, optional booster and backdrop,
 * ManualUpdate steps the obstacles, and the range tests tell when the stage has sunk far enough
 * below the camera to be removed. Those tests compare the stage's height with lines derived from
 * the view's lower edge and the backdrop's height, so they depend on the background handle.
 * ScanPreference fills the handles from the object's hierarchy, and the other methods work from
 * what it or the registered fields provide.
 */
#include "game/Scripts/Game/Stage.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/Game/Background.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"

void Stage::Setup(int _index, const std::string& _level) {
    spawnPosY = transform()->position().y;
    level = _level;
    index = _index;

    for (const auto& entry : obstacles) {
        if (Obstacle* obstacle = entry.Get())
            obstacle->Setup();
        else
            eng::Log::Info("<color=red>Obstacle cant be null!!!</color>");
    }

    if (isHasBooster) {
        GameController* controller = GameController::Instance();
        // With no prefab chosen, boosterSpawned is left as it was and the stage goes on without a
        // new booster.
        if (std::shared_ptr<eng::Prefab> prefab = controller->ChooseBooster(booster))
            boosterSpawned = controller->SpawnBooster(prefab, GetBoosterPos(), transform());
    }

    const bool realLevel =
        level != Constant::Default::EMPTY_STAGE_ADDRESS && level != Constant::Default::FIRST_STAGE_ADDRESS;
    // Only the first stage of a real level shows a number: a level index of 4 gives "5". The two
    // placeholder addresses are ruled out before the profile is asked for an index.
    const std::string text = index == 0 && realLevel
                                 ? std::to_string(UserInfo::Instance().GetLevelIndex(level) + 1)
                                 : std::string();
    eng::SpriteRenderer* backdrop = background.Get();
    Background* bg = backdrop ? backdrop->GetComponent<Background>() : nullptr;
    // Checked last, so a stage without a backdrop still has its obstacles and booster set up; only
    // the text and stage info are skipped.
    if (!bg) {
        eng::Log::Error("Stage '" + name() +
                        "' has no backdrop with Background; the balloon cannot tell it is here");
        return;
    }
    bg->SetTextLevel(text);
    bg->SetStageInfo(level, index);
}

void Stage::ManualUpdate() {
    // Handles are looked up afresh on each step, since an obstacle may destroy itself in its
    // update. The index is signed so that the loop can end at -1, which also covers an empty list.
    for (int i = static_cast<int>(obstacles.size()) - 1; i >= 0; --i)
        if (Obstacle* obstacle = obstacles[static_cast<std::size_t>(i)].Get())
            obstacle->ManualUpdate();
}

float Stage::GetSizeY() const {
    const eng::SpriteRenderer* backdrop = background.Get();
    // Without a backdrop the size is 0, and both removal lines fall together on the view's lower
    // edge.
    return backdrop ? backdrop->bounds().h : 0.0f;
}

float Stage::GetMinPosY() const {
    return MinPosY(GetSizeY());
}

// With the camera at 10 and a half-height of 5 the lower edge is 5, so a stage 12 tall has its
// line at -7.
float Stage::MinPosY(float sizeY) {
    return ViewBottom() - sizeY;
}

float Stage::ViewBottom() {
    const eng::Camera* cam = eng::Camera::main();
    // Without a main camera both values are 0 and the lower edge is taken as 0.
    const float camY = cam ? cam->transform()->position().y : 0.0f;
    const float camSize = cam ? cam->orthographicSize : 0.0f;
    return camY - camSize;
}

bool Stage::IsOutOfRange() const {
    return transform()->position().y < GetMinPosY();
}

bool Stage::IsForceDestroy() const {
    const float sizeY = GetSizeY();
    // One more stage height below the first line: -19 where that line is -7.
    return transform()->position().y < MinPosY(sizeY) - sizeY;
}

bool Stage::IsHasObstVisible() const {
    for (const auto& entry : obstacles) {
        const Obstacle* obstacle = entry.Get();
        if (!obstacle)
            continue;
        if (obstacle->IsVisible())
            return true;
        // A shooter out of view may still have shots in view, so its own list is searched as well.
        if (const auto* shooter = dynamic_cast<const ObstShooter*>(obstacle))
            for (const auto& projectile : shooter->obstacles)
                if (const Obstacle* p = projectile.Get(); p && p->IsVisible())
                    return true;
    }
    return false;
}

bool Stage::IsCanDestroy() const {
    // IsOutOfRange() and IsForceDestroy() with the height, size and camera read once.
    const float y = transform()->position().y;
    const float bottom = ViewBottom();
    // A size is never negative, and taking one away never rounds above where it started: a stage at or
    // above the view's lower edge is above both lines, and its size need not be measured.
    if (y >= bottom)
        return false;
    const float sizeY = GetSizeY();
    const float minY = bottom - sizeY;
    // With a lower edge of 5 and a height of 12, a stage at -8 goes only once none of its
    // obstacles or shots is visible, and one at -20 goes regardless.
    return (y < minY && !IsHasObstVisible()) || y < minY - sizeY;
}

bool Stage::IsLastStage() const {
    const auto* row = TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Level>(level);
    if (!row) {
        eng::Log::Info("<color=red>Level data is null!!!</color>");
        return false;
    }
    // Five stages make index 4 the last. The size is cast before the subtraction, so an empty list
    // gives -1 and not a huge unsigned number.
    return index >= static_cast<int>(row->Stages.size()) - 1;
}

void Stage::GetLevelInfo(int& outIndex, std::string& outLevel) const {
    outIndex = index;
    outLevel = level;
}

eng::Vec2 Stage::GetBoosterPos() const {
    const eng::Transform* slot = boosterPos.Get();
    // Without a slot the booster position is the world origin.
    return slot ? slot->position() : eng::Vec2{};
}

bool Stage::IsHasBooster() const {
    // Unlike the field isHasBooster, which asks Setup for a booster, this tells whether a spawned
    // one is held now.
    return boosterSpawned.Get() != nullptr;
}

void Stage::ScanPreference() {
    // Lists are cleared first, so scanning again does not add duplicates. The order found here is
    // the one ManualUpdate walks backwards.
    obstacles.clear();
    for (Obstacle* obstacle : gameObject()->GetComponentsInChildren<Obstacle>(false))
        obstacles.emplace_back(obstacle);
    background = nullptr;
    if (Background* bg = gameObject()->GetComponentInChildren<Background>(false))
        background = bg->GetComponent<eng::SpriteRenderer>();
    rb2D = GetComponent<eng::Rigidbody2D>();
    checkPoints.clear();
    for (int i = 0; i < transform()->childCount(); ++i) {
        eng::Transform* child = transform()->GetChild(i);
        // Only direct children count, and the name need only contain the text, so "CheckPoint2"
        // matches and "checkpoint" does not.
        if (child->name().find("CheckPoint") != std::string::npos)
            checkPoints.emplace_back(child);
    }
}

namespace {
// Setup overwrites spawnPosY, index and level, so values loaded for them last only until then.
const bool registered = eng::RegisterComponent<Stage>("Stage")
                            .Field("background", &Stage::background)
                            .Field("rb2D", &Stage::rb2D)
                            .Field("checkPoints", &Stage::checkPoints)
                            .Field("obstacles", &Stage::obstacles)
                            .Field("isHasBooster", &Stage::isHasBooster)
                            .Field("boosterPos", &Stage::boosterPos)
                            .Field("booster", &Stage::booster)
                            .Field("spawnPosY", &Stage::spawnPosY)
                            .Field("index", &Stage::index)
                            .Field("level", &Stage::level)
                            .Done();
} // namespace
