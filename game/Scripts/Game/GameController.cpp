/*
 * Runs a play session: it loads balloon and protector, stacks stage templates into a vertical
 * course, moves that course down and turns the balloon's place on it into stage and level events,
 * popups, rewards and hints. LoadGame resets the run, then queues the start stage and the level's
 * stages; loads may finish in any order, but stages are placed in request order. While the run is
 * not paused, each frame moves the course, drops finished stages and refills the queue from a
 * cursor. The booster state overrides the scroll speed and is counted down by checkpoints. Loads
 * made for a run carry its serial, so arrivals after a reset are ignored.
 */
#include "game/Scripts/Game/GameController.h"

#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Navigator.h"
#include "game/PluginPackages/AddressableImpl/AddressableConstant.h"
#include "game/PluginPackages/AddressableImpl/AddressableManager.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/Buff/Shield.h"
#include "game/Scripts/Game/Buff/ShockWave.h"
#include "game/Scripts/Game/Obstacle/ObstShooter.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Game/Tuts.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The start and empty stages use their template address as their level id too, which is why
// curLevel and cursor.level can be compared with these strings directly.
const std::string kFirstStage{Constant::Default::FIRST_STAGE_ADDRESS};
const std::string kEmptyStage{Constant::Default::EMPTY_STAGE_ADDRESS};
const std::string kFirstLevel{Constant::Default::LEVEL};


// Null is an ordinary answer here: the ids of the start and empty stages go through this lookup as
// well, so callers check the result before using it.
const TabulaImpl::Level* FindLevel(const std::string& id) {
    return TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Level>(id);
}

/// The template address of stage k of a level, or empty when the level has no such stage.
std::string StageAddressAt(const TabulaImpl::Level& level, int k) {
    // Both a position outside the list and a stage reference without a row give the empty address,
    // which RequestStage treats as a gap in the course.
    if (k < 0 || k >= static_cast<int>(level.Stages.size()))
        return {};
    const TabulaImpl::Stage* row = level.Stages[static_cast<std::size_t>(k)].Get();
    return row ? row->PrefabAddress : std::string();
}

/// The live object of a handle, treating one already marked for destruction as gone: it vanishes at the end
/// of this frame, so setting it up again would leave the run without it.
template <class T> T* Live(const eng::Handle<T>& handle) {
    T* target = handle.Get();
    if (!target || !target->gameObject() || target->gameObject()->destroyRequested())
        return nullptr;
    return target;
}

// Without a main camera this and CameraSize give 0, so stages can still be laid out, only without
// regard to the screen edge.
float CameraY() {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->transform()->position().y : 0.0f;
}

float CameraSize() {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->orthographicSize : 0.0f;
}

} // namespace

GameController::GameController() = default;

// --- creation and the frame -----------------------------------------------------------------------------

void GameController::EnsureGameContainer() {
    // A container that is already assigned is kept. Balloon, protector and stages are all spawned
    // beneath it, which lets CleanGame empty a whole run by clearing its children.
    if (gameContainer)
        return;
    eng::GameObject* container = eng::GameObject::Create("GameContainer", transform());
    gameContainer = container->transform();
}

void GameController::Awake() {
    EnsureGameContainer();

    // A material assigned beforehand wins and nothing is loaded. The callback holds a handle
    // rather than a pointer, because the controller may be destroyed before the load ends.
    if (!bgMat) {
        eng::Handle<GameController> self(this);
        AddressableImpl::AddressableManager::LoadAssetAsync<eng::Material>(
            std::string(AddressableImpl::AddressableConstant::MAT_GRADIENT),
            [self](eng::MaterialPtr material) {
                if (GameController* controller = self.Get())
                    controller->bgMat = std::move(material);
            });
    }

    // GetPlayingInfo runs these two hooks when the balloon's place changes: the stage hook first,
    // then the level hook if the level id changed too.
    onPassLevel = [this](const std::string& oldLevelID, const std::string& newLevelID) {
        OnPassLevel(oldLevelID, newLevelID);
    };
    onPassStage = [this](const std::string& oldLevelID, const std::string& newLevelID) {
        OnPassStage(oldLevelID, newLevelID);
    };

    // The templates of both keys arrive as one list that replaces boosterPrefabs in one go. Until
    // then the list is as it was, so ChooseBooster has to cope with an empty one.
    eng::Handle<GameController> self(this);
    AddressableImpl::AddressableManager::LoadAssetsAsync<eng::Prefab>(
        {std::string(AddressableImpl::AddressableConstant::SHIELD),
         std::string(AddressableImpl::AddressableConstant::BOMB)},
        nullptr,
        [self](const AddressableImpl::AsyncListOperation<eng::Prefab>& operation) {
            if (GameController* controller = self.Get())
                controller->boosterPrefabs = operation.Result;
        },
        AddressableImpl::MergeMode::Union, true);

    // This callback is stored outside the controller and can outlive it, so it looks the instance
    // up when called instead of capturing this. CleanGame clears the flag for the next run.
    UserInfo::onHighestLevelRaised = [] {
        if (GameController::HasInstance())
            GameController::Instance()->hasHighestLevel = true;
    };
}

void GameController::OnDestroy() {
    // Loads still under way find the controller gone through their handles; nothing else refers back.
    requestedStages.clear();
}

void GameController::Update() {
    if (eng::Input::GetKeyDown(eng::KeyCode::L))
        eng::Log::Info(std::to_string(UserInfo::Instance().GetShowHomeNumber()));

    // A new touch closes the hint and lifts the pause that came with it. This has to stand before
    // the isPausing check below, because a paused run never gets past that check and the hint
    // could not be dismissed.
    if (IsShowingTutorial() && eng::Input::touchCount() > 0 &&
        eng::Input::GetTouch(0).phase == eng::TouchPhase::Began) {
        EndTutorial();
        SetPausing(false, false);
    }

    // The burst itself is the balloon's business; the run's watchers hear of it here, once per burst.
    BallController* ball = balloon.Get();
    const bool dead = ball && ball->isDead;
    // Only the change from alive to dead posts the event; a missing balloon counts as alive, so a
    // fresh balloon after a retry can report its own burst.
    if (dead && !balloonWasDead)
        RunEvents::Post("burst", {{"level", curLevel}, {"stage", curStageIndex}});
    balloonWasDead = dead;

    // The course moves only when a protector is present and the run is not paused. Since the
    // protector loads asynchronously, the stages stand still until it has arrived.
    if (!protector || isPausing)
        return;
    if (ProtectorController* p = protector.Get())
        p->ManualUpdate();
    ControlStage();
}

// --- the life of a run ----------------------------------------------------------------------------------

void GameController::SetPausing(bool pausing, bool withPopUp) {
    // Two switches change together: isPausing stops this controller's own stage step, while the
    // time scale stops what runs on scaled time. Setting one without the other would leave half of
    // the game moving.
    isPausing = pausing;
    eng::Time::SetTimeScale(pausing ? 0.0f : 1.0f);
    pauseWithPopUp = withPopUp;
}

void GameController::PauseGame(bool withPopUp) {
    SetPausing(true, withPopUp);
}

void GameController::ResumeGame() {
    SetPausing(false, false);
}

// Cleaning must come first. It raises the run serial and clears the loading flags, and the two
// spawn calls below stamp their requests with that serial; if it were raised after them, their
// arrivals would be dropped as belonging to an older run.
void GameController::LoadGame(const std::string& levelID) {
    CleanGame();
    SetPausing(false, false);
    SpawnPlayer();
    // An id that is no real level leaves the earlier value in place, so RetryLevel still has a
    // level to fall back on.
    if (levelID.find("LVL") != std::string::npos && FindLevel(levelID))
        lastRealLevel = levelID;
    SpawnLevel(levelID);

    const int levelIndex = UserInfo::Instance().GetLevelIndex(levelID);
    RunEvents::Post("level_start", {{"level", levelID}, {"index", levelIndex}});
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
        analytics->LogLevelStartNoParamEvent();
    AnalyticsManager::SendDirect("Level_" + std::to_string(levelIndex));
}

// Resets what belongs to one run. curLevel and curStageIndex are kept on purpose of nothing here:
// the first stage event of the next run therefore names the last place of the previous one as its
// origin.
void GameController::CleanGame() {
    GlobalFunction::ClearChildren(gameContainer.Get());
    stages = {};
    hasHighestLevel = false;
    reviveCounter = 0;
    // Only the booster state and its effects are cleared. The remaining checkpoint count may stay
    // as it is, because OnReachSpawnPos ignores it without a shield and the next shield sets it
    // anew.
    DeactiveBooster();

    // Whatever this run still has loading belongs to it alone: arrivals of an older run are dropped.
    ++runSerial;
    requestedStages.clear();
    cursor = {};
    balloonLoading = false;
    protectorLoading = false;
    pendingBalloonSpot.reset();
}

void GameController::SpawnPlayer() {
    const TabulaImpl::Protector* protectorRow = UserInfo::Instance().GetCurProtector();
    // A protector that survives is set up again with the current row; otherwise one is loaded,
    // unless a load for this run is already under way. The flag prevents two calls from producing
    // two protectors.
    if (ProtectorController* existing = Live(protector)) {
        existing->Setup(protectorRow);
    } else if (!protectorRow) {
        eng::Log::Info("<color=red>Protector data is null!</color>");
    } else if (!protectorLoading) {
        protectorLoading = true;
        eng::Handle<GameController> self(this);
        const long long run = runSerial;
        AddressableImpl::AddressableManager::LoadAssetAsync<eng::Prefab>(
            protectorRow->PrefabAddress, [self, run, protectorRow](std::shared_ptr<eng::Prefab> prefab) {
                GameController* controller = self.Get();
                // An arrival for an older run must leave before touching protectorLoading, since
                // by then the flag describes the load of the newer run.
                if (!controller || controller->runSerial != run)
                    return;
                controller->protectorLoading = false;
                if (!prefab)
                    return;
                eng::GameObject* go = prefab->Instantiate(controller->gameContainer.Get());
                auto* spawned = go ? go->GetComponentInChildren<ProtectorController>(true) : nullptr;
                if (!spawned) {
                    eng::Log::Error("GameController: protector template '" + protectorRow->PrefabAddress +
                                    "' has no ProtectorController; the run goes on without a protector");
                    if (go)
                        eng::Destroy(go);
                    return;
                }
                // Once this handle is set, Update starts moving the course from its next pass.
                controller->protector = spawned;
                spawned->Setup(protectorRow);
            });
    }

    const TabulaImpl::Ball* ballRow = UserInfo::Instance().GetCurBall();
    // A live balloon is put back under the container and reused. One already marked for
    // destruction counts as missing, so a new one is loaded in its place.
    if (BallController* existing = Live(balloon)) {
        existing->transform()->SetParent(gameContainer.Get(), true);
        existing->Setup(ballRow);
    } else {
        SpawnBallAsync(ballRow, nullptr);
    }
}

// onComplete runs only after a balloon has been spawned and set up. A missing row, an arrival for
// an older run, a failed load and a template without a BallController all end without it.
void GameController::SpawnBallAsync(const TabulaImpl::Ball* ballData, std::function<void()> onComplete) {
    if (!ballData) {
        eng::Log::Info("<color=red>Ball data is null!</color>");
        return;
    }
    balloonLoading = true;
    eng::Handle<GameController> self(this);
    const long long run = runSerial;
    AddressableImpl::AddressableManager::LoadAssetAsync<eng::Prefab>(
        ballData->PrefabAddress,
        [self, run, ballData, onComplete = std::move(onComplete)](std::shared_ptr<eng::Prefab> prefab) {
            GameController* controller = self.Get();
            if (!controller || controller->runSerial != run)
                return;
            controller->balloonLoading = false;
            if (!prefab)
                return;
            eng::GameObject* go = prefab->Instantiate(controller->gameContainer.Get());
            auto* spawned = go ? go->GetComponentInChildren<BallController>(true) : nullptr;
            if (!spawned) {
                eng::Log::Error("GameController: balloon template '" + ballData->PrefabAddress +
                                "' has no BallController; the run goes on without a balloon");
                if (go)
                    eng::Destroy(go);
                return;
            }
            controller->balloon = spawned;
            spawned->Setup(ballData);
            // The start stage may have been placed while this template was loading. Its spot was
            // kept for this moment; it is applied after Setup and then cleared, so it is used
            // once.
            if (controller->pendingBalloonSpot) {
                spawned->transform()->SetPosition(*controller->pendingBalloonSpot);
                controller->pendingBalloonSpot.reset();
            }
            if (onComplete)
                onComplete();
        });
}

void GameController::OnPassLevel(const std::string& oldLevelID, const std::string& newLevelID) {
    // With no level on one side nothing was passed: there is no reward, no popup and no save.
    if (oldLevelID.empty() || newLevelID.empty())
        return;

    // Real levels are recognised by LVL in their id. A change from the start stage into a level is
    // therefore not a win, whereas a change from one level to the next is.
    const bool bothLevels =
        oldLevelID.find("LVL") != std::string::npos && newLevelID.find("LVL") != std::string::npos;
    // The pause is tied to the popup's own callback instead of being set here, so the run is not
    // left standing still when there is no navigator to open the popup.
    const auto pauseOnOpen = [self = eng::Handle<GameController>(this)](eng::NavigableController*) {
        if (GameController* controller = self.Get())
            controller->SetPausing(true, false);
    };
    if (bothLevels) {
        // The question concerns the level being entered: if it was passed before, the player is
        // replaying and gets the replay reward. It is asked before OnPassedLevel below is told of
        // curLevel, which GetPlayingInfo has by then already set to that same level.
        const LevelReward reward =
            UserInfo::Instance().IsPassedLevel(newLevelID) ? replayRewardPerLevel : baseRewardPerLevel;
        RunEvents::Post(
            "level_passed",
            {{"from", oldLevelID}, {"to", newLevelID}, {"coin", reward.coin}, {"gift", reward.gift}});
        OpenPopup(PopupNames::WIN, reward, pauseOnOpen, [](eng::NavigableController*) {});
        AnalyticsManager::SendDirect(AnalyticsEvent::LEVEL_COMPLETE);
    } else if (newLevelID == kEmptyStage && oldLevelID != kEmptyStage) {
        RunEvents::Post("level_passed", {{"from", oldLevelID},
                                         {"to", newLevelID},
                                         {"coin", baseRewardPerLevel.coin},
                                         {"gift", baseRewardPerLevel.gift}});
        OpenPopup(PopupNames::WIN, baseRewardPerLevel, pauseOnOpen, [](eng::NavigableController*) {});
    }
    UserInfo::Instance().OnPassedLevel(curLevel);
    // A passed level is saved at the end of this frame rather than at the next auto-save, so a process
    // killed meanwhile does not lose it.
    if ((bothLevels || newLevelID == kEmptyStage) && DataPersistenceManager::HasInstance())
        DataPersistenceManager::Instance()->RequestSave();
}

void GameController::OnDead() {
    // One revive is offered per run: at 0 the revive popup opens, OnRevive raises the counter to
    // 1, and the next burst goes straight to the lose popup. CleanGame sets it back to 0.
    if (reviveCounter > 0) {
        OnCompleteGame();
        return;
    }
    OpenPopup(PopupNames::REVIVE);
}

void GameController::OnCompleteGame() {
    OpenPopup(PopupNames::LOSE);
    AnalyticsManager::SendDirect(AnalyticsEvent::LEVEL_FAIL);
    RunEvents::Post("level_failed", {{"level", curLevel}});
}

void GameController::OnRevive() {
    // The revive popup lowered the music; give back the player's own setting rather than full volume, so
    // a player who switched music off does not get it back by reviving.
    SoundController::DuckMusic(false);
    if (BallController* ball = balloon.Get())
        ball->OnRevice();
    SetPausing(false, false);
    ++reviveCounter;
    RunEvents::Post("revived", {{"level", curLevel}});
    // The bomb goes before the shield for two reasons: it clears the obstacles around the revived
    // balloon, and it takes the booster state away from Shield, in which ActiveBoosterShield would
    // return without starting a new one. The revive flag makes the shield last exactly
    // reviveSkipStage checkpoints.
    ActiveBoosterBomb();
    ActiveBoosterShield(reviveMoveSpeed, reviveSkipStage, true, [] {});
}

std::string GameController::RetryLevel() const {
    // The start stage, an empty stage or a gap has no level row: a retry there replays the last real level.
    if (curLevel.find("LVL") != std::string::npos && FindLevel(curLevel))
        return curLevel;
    if (!lastRealLevel.empty())
        return lastRealLevel;
    // Reached only when no real level has been loaded or entered yet.
    return kFirstLevel;
}

eng::Routine GameController::RetryRoutine() {
    // The id is copied into the coroutine's own frame, so it stays valid across the wait below.
    const std::string level = RetryLevel();
    CleanGame();
    // Destroyed objects vanish at the end of the frame. Waiting for the next one means LoadGame
    // meets an emptied container; its own CleanGame then finds little left to do and merely raises
    // the run serial again.
    co_await eng::NextFrame{};
    LoadGame(level);
}

void GameController::RetryGame() {
    StartCoroutine(RetryRoutine());
}

// More than a query: it opens the reward popup for the first passed level whose gift is unclaimed
// and answers true. One call opens one popup at most, so several waiting gifts need several calls.
bool GameController::IsHasGift() {
    // While a reward popup is on top the answer is false, which keeps a second one from being
    // stacked over it for the same gift.
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        if (eng::GameObject* top = navigator->TopScene(); top && top->name == PopupNames::REWARD)
            return false;
    UserInfo& user = UserInfo::Instance();
    const std::vector<std::string> passed = user.GetPassedLevels();
    const std::vector<std::string>& claimed = user.GetGiftLevelClaimed();
    for (const std::string& id : passed) {
        const TabulaImpl::Level* level = FindLevel(id);
        if (!level || !level->IsHasGift())
            continue;
        if (std::find(claimed.begin(), claimed.end(), id) != claimed.end())
            continue;
        OpenPopup(PopupNames::REWARD, level);
        return true;
    }
    return false;
}

BallController* GameController::GetBalloon() const {
    return balloon.Get();
}

void GameController::SetBalloon(BallController* ball) {
    balloon = ball;
}

void GameController::OpenPopup(const std::string& name, std::any data,
                               eng::NavigableController::Callback onActive,
                               eng::NavigableController::Callback onDeactive) {
    // The event is posted before the navigator is looked up, so watchers hear of the request even
    // if no popup can open. In that case neither callback is run.
    RunEvents::Post("popup_requested", {{"name", name}});
    eng::Navigator* navigator = eng::Navigator::Instance();
    if (!navigator) {
        eng::Log::Error("GameController: no navigator to open '" + name + "'");
        return;
    }
    navigator->OpenPopup(name, std::move(data), std::move(onActive), std::move(onDeactive));
}

// --- first-run hints ------------------------------------------------------------------------------------

void GameController::OnPassStage(const std::string& oldLevelID, const std::string& newLevelID) {
    (void)oldLevelID;
    UserInfo& user = UserInfo::Instance();
    // Hints belong to the first play only; once the tutorial is completed every stage change
    // leaves here.
    if (user.IsTutorialCompleted())
        return;

    if (newLevelID == kFirstStage) {
        BallController* ball = balloon.Get();
        const eng::Vec2 b = ball ? ball->transform()->position() : eng::Vec2{};
        // The hint swings sideways just below the balloon, a third of the camera size to each
        // side. With the balloon at (0, -2) and a camera size of 6 it runs between (2, -2.5) and
        // (-2, -2.5).
        const float third = CameraSize() / 3.0f;
        const eng::Vec2 below = b + eng::Vec2{0.0f, -0.5f};
        // Pausing must come before ShowTutorial, which lifts the pause again when it has no hint
        // to show. In the reverse order the run would stop with nothing on screen to tap.
        SetPausing(true, false);
        ShowTutorial(below + eng::Vec2{third, 0.0f}, below - eng::Vec2{third, 0.0f}, eng::LoopType::Yoyo);
        return;
    }

    // The booster hint is confined to the first two stages of the first level.
    if (newLevelID != kFirstLevel || (curStageIndex != 0 && curStageIndex != 1))
        return;
    BallController* ball = balloon.Get();
    Stage* stage = ball ? ball->GetPlayingStage() : nullptr;
    const bool boosterThere = stage && stage->IsHasBooster();
    // The hint leads from the protector to the booster, and it is skipped when there is no
    // balloon, no stage under it or no booster on that stage.
    if (boosterThere) {
        ProtectorController* p = protector.Get();
        const eng::Vec2 from = p ? p->transform()->position() : eng::Vec2{};
        SetPausing(true, false);
        ShowTutorial(from, stage->GetBoosterPos(), eng::LoopType::Restart);
    }
    // Reaching the second stage completes the tutorial whether or not a booster was found there,
    // so the hints cannot linger into later levels.
    if (curStageIndex == 1)
        user.CompleteTutorial();
}

void GameController::ShowTutorial(eng::Vec2 startPos, eng::Vec2 endPos, eng::LoopType loopType) {
    // At most one hint object exists: a hint still alive is sent along the new path instead of
    // spawning another.
    if (!tutorial) {
        eng::GameObject* go =
            tutorialPrefab ? tutorialPrefab->Instantiate(eng::Vec2{}, 0.0f, gameContainer.Get()) : nullptr;
        Tuts* hint = go ? go->GetComponentInChildren<Tuts>(true) : nullptr;
        if (!hint) {
            // A paused run must show what it waits for: without a hint to show, it goes on at once.
            eng::Log::Error("GameController: no hint template with Tuts; the hint is skipped");
            if (go)
                eng::Destroy(go);
            SetPausing(false, false);
            return;
        }
        tutorial = hint;
    }
    tutorial->ShowTutorial(startPos, endPos, loopType);
    RunEvents::Post("hint_shown", {{"level", curLevel}, {"stage", curStageIndex}});
}

bool GameController::IsShowingTutorial() const {
    return tutorial.Get() != nullptr;
}

void GameController::EndTutorial() {
    if (Tuts* hint = tutorial.Get())
        eng::Destroy(hint->gameObject());
    // The destroyed object stays alive until the end of the frame, so the handle is cleared here
    // to make IsShowingTutorial answer false at once.
    tutorial = nullptr;
}

// --- the stage stream -----------------------------------------------------------------------------------

void GameController::SpawnLevel(const std::string& levelID) {
    const TabulaImpl::Level* level = FindLevel(levelID);
    if (!level) {
        eng::Log::Info("<color=red>LevelData is null!</color>");
        return;
    }
    // The start stage is asked for first and so becomes the bottom of the course. A level with 6
    // stages queues 7 requests in one go and leaves the cursor at index 5 of that level, from
    // where SpawnNextStage carries on.
    SpawnStage(0, kFirstStage, kFirstStage, nullptr);
    for (int k = 0; k < static_cast<int>(level->Stages.size()); ++k)
        SpawnStage(k, level->Id, StageAddressAt(*level, k), nullptr);
}

void GameController::SpawnStage(int index, const std::string& levelId, const std::string& stageAddress,
                                std::function<void()> onComplete) {
    RequestStage(index, levelId, stageAddress, std::move(onComplete));
}

void GameController::RequestStage(int index, const std::string& levelId, const std::string& stageAddress,
                                  std::function<void()> onComplete) {
    // The cursor moves on even when this stage cannot be requested, so the refill never asks for it again.
    cursor = {true, index, levelId};
    // A blank address adds nothing to the queue and does not run onComplete. As the cursor has
    // already moved, a later refill continues with the stage after the gap.
    if (AddressableImpl::AddressableManager::IsBlank(stageAddress)) {
        eng::Log::Info("<color=red>Stage " + std::to_string(index) + " of " + levelId +
                       " has no template address; it is left out of the course</color>");
        return;
    }
    StageRequest request;
    request.serial = nextRequestSerial++;
    request.index = index;
    request.levelId = levelId;
    request.address = stageAddress;
    request.onComplete = std::move(onComplete);
    // The request is queued before its load starts, so that even a load finishing immediately
    // finds its entry in the callback.
    requestedStages.push_back(std::move(request));

    eng::Handle<GameController> self(this);
    const long long run = runSerial;
    const long long serial = requestedStages.back().serial;
    AddressableImpl::AddressableManager::LoadAssetAsync<eng::Prefab>(
        stageAddress, [self, run, serial](std::shared_ptr<eng::Prefab> prefab) {
            GameController* controller = self.Get();
            if (!controller || controller->runSerial != run)
                return;
            // The entry is looked up by serial because its position shifts as earlier requests are
            // placed and removed.
            for (StageRequest& waiting : controller->requestedStages)
                if (waiting.serial == serial) {
                    // A failed load counts as arrived too, with a null prefab. Otherwise it would
                    // stay at the head of the queue and hold back every stage behind it.
                    waiting.arrived = true;
                    waiting.prefab = std::move(prefab);
                    break;
                }
            controller->PlaceArrivedStages();
        });
}

// Places the unbroken run of arrived requests at the head of the queue. If A, B and C were
// requested and C and then B arrive, nothing happens; when A arrives, all three are placed in
// turn.
void GameController::PlaceArrivedStages() {
    // Stages go on the course in the order they were asked for, whatever order their loads finish in.
    while (!requestedStages.empty() && requestedStages.front().arrived) {
        // The request is moved out and erased before it is placed, because its completion may
        // request another stage. That appends to this vector and could invalidate a reference into
        // it.
        StageRequest request = std::move(requestedStages.front());
        requestedStages.erase(requestedStages.begin());
        const long long run = runSerial;
        PlaceStage(request);
        if (runSerial != run)
            return; // the completion cleaned the run
    }
}

void GameController::PlaceStage(StageRequest& request) {
    Stage* stage = nullptr;
    if (!request.prefab) {
        eng::Log::Error("GameController: stage '" + request.address +
                        "' could not be loaded; the course goes on "
                        "without it");
    } else {
        eng::GameObject* go = request.prefab->Instantiate(gameContainer.Get());
        stage = go ? go->GetComponent<Stage>() : nullptr;
        if (!stage) {
            eng::Log::Error("GameController: stage template '" + request.address +
                            "' has no Stage component on its root; it is left out of the course");
            if (go)
                eng::Destroy(go);
        }
    }
    if (stage) {
        stage->Setup(request.index, request.levelId);
        // This must run before the stage joins the list: SetStagePos takes the last live entry as
        // the neighbour below, and would otherwise find the stage itself and make it its own
        // parent.
        SetStagePos(stage);
        stages.emplace_back(stage);
        RunEvents::Post("stage_spawned", {{"level", request.levelId}, {"index", request.index}});

        // The start stage also decides where the balloon begins. The checkpoint's position is read
        // only now because it moved along when the stage was positioned above.
        if (request.levelId == kFirstStage || request.address == kFirstStage) {
            eng::Transform* first = stage->checkPoints.empty() ? nullptr : stage->checkPoints.front().Get();
            if (!first)
                eng::Log::Error("GameController: start stage '" + request.address +
                                "' has no first checkpoint; the balloon cannot be placed");
            else
                PlaceBalloonOnStart(first->position());
        }
    }
    // Runs even when the stage could not be loaded or lacked its component, so a refill chain
    // continues past a broken template.
    if (request.onComplete)
        request.onComplete();
}

void GameController::PlaceBalloonOnStart(eng::Vec2 spot) {
    if (BallController* ball = Live(balloon)) {
        ball->transform()->SetPosition(spot);
        return;
    }
    // One balloon per run: a balloon still loading is placed when it arrives instead of loading another.
    pendingBalloonSpot = spot;
    if (!balloonLoading)
        SpawnBallAsync(UserInfo::Instance().GetCurBall(), nullptr);
}

void GameController::SetStagePos(Stage* stage) {
    const float h = stage->GetSizeY();
    Stage* last = nullptr;
    // The search goes from the newest stage backwards and skips handles whose object is gone, so a
    // new stage attaches to the topmost one still alive.
    for (auto it = stages.rbegin(); it != stages.rend() && !last; ++it)
        last = it->Get();
    if (!last) {
        stage->transform()->SetParent(gameContainer.Get(), false);
        // The first stage rests its lower edge on the lower edge of the view. With height 12,
        // camera size 5 and camera height 0, its centre goes to 6 - 5 + 0 = 1, and it spans -5 to
        // 7 if the container sits at the origin.
        stage->transform()->SetLocalPosition({0.0f, h * 0.5f - CameraSize() + CameraY()});
        return;
    }
    const float below = last->GetSizeY();
    stage->transform()->SetParent(last->transform(), false);
    // Half of each height sets the two stages edge to edge. A stage of height 8 on one of height
    // 12 gets its centre at 6 + 4 = 10, so its lower edge lies at 6, where the other one ends.
    stage->transform()->SetLocalPosition({0.0f, below * 0.5f + h * 0.5f});
}

void GameController::ControlStage() {
    if (stages.empty())
        return;
    MoveStage();
    GetPlayingInfo();
    // The updates work on a copy of the handles, as they may change the list while it is walked. A
    // stage that disappears meanwhile yields null and is skipped.
    const std::vector<eng::Handle<Stage>> current = stages;
    for (const auto& handle : current)
        if (Stage* stage = handle.Get())
            stage->ManualUpdate();
}

void GameController::MoveStage() {
    // Walking from the top down means that erasing an entry shifts only stages already visited.
    // The size is checked again inside the loop because calls made there can change the list.
    for (int i = static_cast<int>(stages.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(stages.size()))
            continue;
        Stage* stage = stages[static_cast<std::size_t>(i)].Get();
        if (!stage) {
            stages.erase(stages.begin() + i);
            continue;
        }
        if (stage->IsCanDestroy()) {
            // The stage above is a child of this one, and the rest of the course hangs from it.
            // Unless it is handed to the container first, destroying this stage would take all of
            // them along.
            if (i + 1 < static_cast<int>(stages.size()))
                if (Stage* above = stages[static_cast<std::size_t>(i) + 1].Get())
                    above->transform()->SetParent(gameContainer.Get(), true);
            eng::Destroy(stage->gameObject());
            // Erased before the refill is asked for, since SpawnNextStage counts the entries of
            // this list to decide whether there is room.
            stages.erase(stages.begin() + i);
            SpawnNextStage();
            continue;
        }
        // The velocity is written anew every frame because the speed changes with the stage, the
        // level and the shield.
        if (eng::Rigidbody2D* body = stage->rb2D.Get())
            body->SetVelocity(GetMoveVelocity());
    }
}

void GameController::GetPlayingInfo() {
    BallController* ball = balloon.Get();
    if (!ball)
        return;
    // A burst balloon passes nothing: it cannot win a level in the moment before the revive popup, and a
    // retry reloads the level it burst in.
    if (ball->isDead)
        return;

    int index = -1;
    std::string level;
    ball->GetPlayingLevel(index, level);
    // Between two stages the query may find no backdrop; that is no stage of its own, so the events wait
    // for the next one (otherwise both level changes would read as none and nothing would be recorded).
    if (level.empty())
        return;

    const std::string oldLevel = curLevel;
    const int oldIndex = curStageIndex;
    // Both members are updated before the hooks run: OnPassStage reads curStageIndex to pick its
    // hint, and OnPassLevel reports curLevel as the level reached.
    curStageIndex = index;
    curLevel = level;
    if (level.find("LVL") != std::string::npos && FindLevel(level))
        lastRealLevel = level;

    if (oldLevel == curLevel && oldIndex == curStageIndex)
        return;
    RunEvents::Post("stage_passed",
                    {{"from", oldLevel}, {"fromIndex", oldIndex}, {"to", curLevel}, {"index", index}});
    // A move from stage 1 to stage 2 of one level runs only this hook; a move from a level's last
    // stage into the next level runs this one and then the level hook. The old values were saved
    // above so that both can see the change.
    if (onPassStage)
        onPassStage(oldLevel, curLevel);
    if (oldLevel == curLevel)
        return;
    if (onPassLevel)
        onPassLevel(oldLevel, curLevel);
}

void GameController::SpawnNextStage() {
    // Placed and requested stages count together: with 4 one more is requested, with 5 none.
    // SpawnLevel does not pass through here, so a long level may exceed this number at its start.
    if (stages.size() + requestedStages.size() > 4)
        return;
    // CleanGame invalidates the cursor, so a refill that is called after a reset requests nothing.
    if (stages.empty() || !cursor.valid)
        return;

    if (cursor.level == kEmptyStage) {
        // No refill is attached to empty stages; each further one is requested when a finished
        // stage leaves the course.
        SpawnStage(0, kEmptyStage, kEmptyStage, nullptr);
        return;
    }
    // Passed as the completion of a requested stage, this asks for the next one as soon as that
    // stage is placed, until the limit above is reached or the empty stages begin.
    const auto refill = [self = eng::Handle<GameController>(this)] {
        if (GameController* controller = self.Get())
            controller->SpawnNextStage();
    };
    const TabulaImpl::Level* level = FindLevel(cursor.level);
    if (!level) {
        // Not a level (the start stage of a level without stages): nothing follows but empty stages.
        eng::Log::Info("<color=red>Level data is null!!!</color>");
        SpawnStage(0, kEmptyStage, kEmptyStage, nullptr);
        return;
    }
    // In a level of 3 stages a cursor at 1 requests stage 2, since 1 < 2; a cursor at 2 has
    // reached the end and falls through to the next level.
    if (cursor.index < static_cast<int>(level->Stages.size()) - 1) {
        const int next = cursor.index + 1;
        SpawnStage(next, level->Id, StageAddressAt(*level, next), refill);
        return;
    }

    const TabulaImpl::Level* nextLevel = GlobalFunction::GetNextLevel(level->Id, true);
    UserInfo& user = UserInfo::Instance();
    // If the indexes run from 0 to 9 and the table wraps after 9, the next index 0 fails the test
    // 0 > 9. A single level that follows itself fails as well, because the comparison with the
    // level laid last is strict.
    const int nextIndex = nextLevel ? user.GetLevelIndex(nextLevel->Id) : -1;
    // A next level earlier in the table than the one laid last means the table wrapped: the run is past
    // its last level and goes on with empty stages.
    if (nextLevel && nextIndex >= user.GetLevelIndex(curLevel) && nextIndex > user.GetLevelIndex(level->Id)) {
        SpawnStage(0, nextLevel->Id, StageAddressAt(*nextLevel, 0), refill);
        return;
    }
    SpawnStage(0, kEmptyStage, kEmptyStage, nullptr);
}

float GameController::GetMoveSpeed() const {
    // The shield's speed replaces the level's speed entirely, on any stage.
    if (booster == Booster::Shield)
        return boosterShieldSpeed;
    // The start and empty stages have no level row; they run at the base speed without asking the tables
    // every frame.
    if (curLevel.empty() || curLevel == kFirstStage || curLevel == kEmptyStage)
        return Constant::Default::LEVEL_SPEED;
    const TabulaImpl::Level* level = FindLevel(curLevel);
    if (!level)
        return Constant::Default::LEVEL_SPEED;
    // Increases add up over the stages entered so far, the current one included. With a speed of
    // 10 and increases of 0, 1 and 2, stage 1 runs at 11 and stage 2 at 13.
    float speed = level->Speed;
    for (int k = 0; k <= curStageIndex && k < static_cast<int>(level->Stages.size()); ++k)
        if (const TabulaImpl::Stage* row = level->Stages[static_cast<std::size_t>(k)].Get())
            speed += row->SpeedIncrease;
    return speed;
}

eng::Vec2 GameController::GetMoveVelocity() const {
    return eng::Vec2{0.0f, -1.0f} * (GetMoveSpeed() * 50.0f * eng::Time::deltaTime());
}

// --- boosters -------------------------------------------------------------------------------------------

std::shared_ptr<eng::Prefab> GameController::ChooseBooster(Booster _booster) {
    // A template's components are examined on a detached copy that is discarded when the check
    // returns. Only the root object is asked, so a booster component on a child is not found.
    const auto rootCarries = [](const eng::Prefab& prefab, Booster kind) {
        std::unique_ptr<eng::GameObject> root = prefab.BuildDetached();
        if (!root)
            return false;
        return kind == Booster::Bomb ? root->GetComponent<ShockWave>() != nullptr
                                     : root->GetComponent<Shield>() != nullptr;
    };
    // A request for a bomb or a shield yields that kind or null, never a substitute. Any other
    // value means a random pick from the loaded templates.
    if (_booster == Booster::Bomb || _booster == Booster::Shield) {
        for (const auto& prefab : boosterPrefabs)
            if (prefab && rootCarries(*prefab, _booster))
                return prefab;
        eng::Log::Info(std::string("<color=red>No booster template for ") + BoosterName(_booster) +
                       "</color>");
        return nullptr;
    }
    if (boosterPrefabs.empty()) {
        eng::Log::Info("<color=red>No booster template is loaded</color>");
        return nullptr;
    }
    // The result indexes the list directly, which is why an empty list is turned away beforehand.
    const int pick = eng::Random::Range(0, static_cast<int>(boosterPrefabs.size()));
    return boosterPrefabs[static_cast<std::size_t>(pick)];
}

eng::GameObject* GameController::SpawnBooster(const std::shared_ptr<eng::Prefab>& prefab, eng::Vec2 pos,
                                              eng::Transform* parent) {
    // ChooseBooster can answer null, and its result may be passed in unchecked: no template simply
    // means no object.
    if (!prefab)
        return nullptr;
    return prefab->Instantiate(pos, 0.0f, parent);
}

// Turns a duration into the number of checkpoint reports the shield will last. A revive takes the
// number as given; a pickup gets one more when the balloon is outside the stretch between the
// stage's first two checkpoints, or when that cannot be determined.
int GameController::GetDuration(int duration, bool isRevive) const {
    if (isRevive)
        return duration;
    BallController* ball = balloon.Get();
    if (!ball)
        return duration + 1;
    const float b = ball->transform()->position().y;
    const Stage* around = nullptr;
    for (auto it = stages.rbegin(); it != stages.rend() && !around; ++it) {
        const Stage* stage = it->Get();
        if (!stage)
            continue;
        const float y = stage->transform()->position().y;
        const float h = stage->GetSizeY();
        if (y - h <= b && b < y + h)
            around = stage;
    }
    // With no stage around the balloon the longer shield is the safe answer.
    if (!around)
        return duration + 1;
    const eng::Transform* c0 = around->checkPoints.size() >= 2 ? around->checkPoints[0].Get() : nullptr;
    const eng::Transform* c1 = around->checkPoints.size() >= 2 ? around->checkPoints[1].Get() : nullptr;
    if (!c0 || !c1)
        return duration + 1;
    const float y0 = c0->position().y;
    const float y1 = c1->position().y;
    // With checkpoints at 2 and 8 and a duration of 3, a balloon at 5 gets 3, while one at 2 or at
    // 9 gets 4. The lower bound belongs to the longer case, the upper one to the shorter.
    return (b <= y0 || b > y1) ? duration + 1 : duration;
}

void GameController::ActiveBoosterShield(float speed, int duration, bool isRevive,
                                         std::function<void()> onComplete) {
    // A second shield during a running one is ignored altogether: it neither extends nor restarts
    // the first, and its onComplete is dropped.
    if (booster == Booster::Shield)
        return;
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Medium);
    boosterShieldSpeed = speed;
    booster = Booster::Shield;
    remainShield = GetDuration(duration, isRevive);
    onShieldComplete = std::move(onComplete);
    BallController* ball = balloon.Get();
    if (ball)
        ball->ShieldActive();
    if (ProtectorController* p = protector.Get())
        p->ShieldActive();
    if (shieldVFXPrefab && ball) {
        if (eng::GameObject* old = shieldVFX.Get())
            eng::Destroy(old);
        // The effect is parented to the balloon and centred on it, so it follows the balloon
        // without further code; DeactiveBooster removes it.
        eng::GameObject* vfx = shieldVFXPrefab->Instantiate(ball->transform());
        if (vfx)
            vfx->transform()->SetLocalPosition({0.0f, 0.0f});
        shieldVFX = vfx;
    }
    RunEvents::Post("booster_started",
                    {{"kind", "Shield"}, {"revive", isRevive}, {"checkpoints", remainShield}});
    // The shield sweeps the course just as the bomb does, so it begins without the obstacles that
    // were already there.
    ClearObstacles();
}

void GameController::ActiveBoosterBomb() {
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Medium);
    booster = Booster::Bomb;
    SoundController::PlaySFX(SFX::SFXBomb, 1.0f, false);
    if (bombVFXPrefab) {
        if (eng::GameObject* old = bombVFX.Get())
            eng::Destroy(old);
        ProtectorController* p = protector.Get();
        // The blast appears at the protector, or at the origin if there is none, and has no
        // parent, so it does not move with the course.
        const eng::Vec2 at = p ? p->transform()->position() : eng::Vec2{};
        bombVFX = bombVFXPrefab->Instantiate(at, 0.0f, nullptr);
    }
    // The start and end events enclose the sweep, so watchers receive the count of cleared
    // obstacles between them.
    RunEvents::Post("booster_started", {{"kind", "Bomb"}});
    ClearObstacles();
    RunEvents::Post("booster_ended", {{"kind", "Bomb"}});
}

void GameController::ActiveBoosterFreeze() {
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Medium);
    booster = Booster::Freeze;
}

// Drops the state and the visual effects silently: balloon and protector are not told and
// onShieldComplete is not run. OnReachSpawnPos does both itself when a shield runs out, whereas
// CleanGame wants neither.
void GameController::DeactiveBooster() {
    booster = Booster::None;
    if (eng::GameObject* vfx = shieldVFX.Get())
        eng::Destroy(vfx);
    if (eng::GameObject* vfx = bombVFX.Get())
        eng::Destroy(vfx);
}

// CheckPoint calls this once for each point the balloon passes. With remainShield at 3, the first
// two reports only count down and the third ends the shield.
void GameController::OnReachSpawnPos() {
    if (booster != Booster::Shield)
        return;
    --remainShield;
    if (remainShield > 0)
        return;
    DeactiveBooster();
    if (BallController* ball = balloon.Get())
        ball->ShieldDeactive();
    if (ProtectorController* p = protector.Get())
        p->ShieldDeactive();
    RunEvents::Post("booster_ended", {{"kind", "Shield"}});
    if (onShieldComplete) {
        // The callback is run from a copy because it may start a new shield, which assigns
        // onShieldComplete while the old function is still executing. The state was reset above,
        // so such a shield is accepted.
        const std::function<void()> done = onShieldComplete;
        done();
    }
}

void GameController::ClearObstacles() {
    int removed = 0;
    // An obstacle counts as removed only if this very call marked it for destruction. One that
    // withstands the booster, or was marked earlier in the frame, does not add to the number.
    const auto sweep = [&removed](Obstacle* obstacle) {
        eng::GameObject* go = obstacle->gameObject();
        const bool before = go && go->destroyRequested();
        obstacle->OnActiveBoosterBomb();
        if (go && !before && go->destroyRequested())
            ++removed;
    };
    // Stage, obstacle and projectile lists are each copied before they are walked, since an
    // obstacle reacting to the sweep may alter the list it stands in.
    const std::vector<eng::Handle<Stage>> current = stages;
    for (const auto& handle : current) {
        Stage* stage = handle.Get();
        if (!stage)
            continue;
        const std::vector<eng::Handle<Obstacle>> obstacles = stage->obstacles;
        for (const auto& entry : obstacles) {
            Obstacle* obstacle = entry.Get();
            if (!obstacle)
                continue;
            if (auto* shooter = dynamic_cast<ObstShooter*>(obstacle)) {
                // Projectiles are swept before their shooter, while the shooter and its list are
                // certain to be there still.
                const auto fired = shooter->obstacles;
                for (const auto& projectile : fired)
                    if (Obstacle* p = projectile.Get())
                        sweep(p);
            }
            sweep(obstacle);
        }
    }
    if (removed > 0)
        RunEvents::Post("obstacles_cleared", {{"count", removed}});
}

// --- the stream's job structures ------------------------------------------------------------------------

void GameController::StageMoveJob::Execute(int i) {
    // A negative index becomes a huge unsigned value in this cast, so the range check below
    // rejects it too.
    const auto k = static_cast<std::size_t>(i);
    if (k >= positions.size() || k >= minPosY.size())
        return;
    newPos.resize(positions.size());
    destroyIndex.resize(positions.size());
    // Moves one position down and marks it once it lies below its limit. From y = 5 with a speed
    // of 10 and a step of 0.02 it reaches 4.8, which a limit of 4.9 marks for destruction.
    newPos[k] = positions[k] - eng::Vec2{0.0f, fixedTime * moveSpeed};
    destroyIndex[k] = newPos[k].y < minPosY[k];
}

void GameController::GetPlayingInfoJob::Execute(int i) {
    const auto k = static_cast<std::size_t>(i);
    if (k >= stageInfos.size())
        return;
    const StageInfo& info = stageInfos[k];
    // Both borders are inclusive, so a player exactly on a seam is in two stages: at 10, both the
    // stage from 0 to 10 and the one from 10 to 20 are added.
    if (playerPosY >= info.stagePosY - info.halfSizeY && playerPosY <= info.stagePosY + info.halfSizeY)
        curStages.push_back(info);
}

// --- registration ---------------------------------------------------------------------------------------

namespace {
// Initialising this constant registers the component during static initialisation. Only settings
// and templates are listed as fields; run state such as the cursor, the current level and the
// booster is not.
const bool registered = eng::RegisterComponent<GameController>("GameController")
                            .Field("gameContainer", &GameController::gameContainer)
                            .Field("coinMultiply", &GameController::coinMultiply)
                            .Field("baseRewardPerLevel", &GameController::baseRewardPerLevel)
                            .Field("replayRewardPerLevel", &GameController::replayRewardPerLevel)
                            .Field("reviveSkipStage", &GameController::reviveSkipStage)
                            .Field("reviveMoveSpeed", &GameController::reviveMoveSpeed)
                            .Field("shieldVFXPrefab", &GameController::shieldVFXPrefab)
                            .Field("bombVFXPrefab", &GameController::bombVFXPrefab)
                            .Field("destroyObstVFXPrefab", &GameController::destroyObstVFXPrefab)
                            .Field("tutorialPrefab", &GameController::tutorialPrefab)
                            .Field("bgMat", &GameController::bgMat)
                            .Done();
} // namespace
