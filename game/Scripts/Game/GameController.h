#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/math/Vec2.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenOptions.h"
#include "engine/ui/NavigableController.h"
#include "game/Scripts/Game/Buff/Booster.h"
#include "game/Scripts/Game/LevelReward.h"
#include "game/Scripts/Global/MonoSingleton.h"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BallController;
class ProtectorController;
class Stage;
class Tuts;
namespace TabulaImpl {
class Ball;
class Level;
} // namespace TabulaImpl

/// The level run: spawns the protector, the balloon and the course, does the run's work every frame
/// (protector step, stage stream, obstacles), pauses and resumes, and turns what happens to the balloon
/// into outcomes (the win popup when it enters the next level, the revive or lose popup when it bursts).
/// Reached as GameController::Instance(); the object survives scene changes.
///
/// Everything a run creates lives under `gameContainer` (stages, protector, balloon, hint, projectiles),
/// so CleanGame removes a run by clearing it.
class GameController : public MonoSingleton<GameController> {
public:
    GameController();

    using PassAction = std::function<void(const std::string& oldLevelID, const std::string& newLevelID)>;

    // --- scene values and run state -----------------------------------------------------------------

    /// Parent of everything a run creates. Made as a child of the controller when the scene sets none.
    eng::Handle<eng::Transform> gameContainer;
    /// The live stages of the course, lowest first; each lies directly on top of the one before.
    std::vector<eng::Handle<Stage>> stages;
    /// Coin multiplier of the win popup's rewarded claim.
    int coinMultiply = 3;
    /// Reward for entering a level for the first time.
    LevelReward baseRewardPerLevel;
    /// Reward for entering a level reached before.
    LevelReward replayRewardPerLevel;
    /// Checkpoint reaches the revive shield lasts.
    int reviveSkipStage = 1;
    /// Scroll speed under the revive shield.
    float reviveMoveSpeed = 10.0f;
    std::shared_ptr<eng::Prefab> shieldVFXPrefab;
    std::shared_ptr<eng::Prefab> bombVFXPrefab;
    /// Spawned where the bomb removes an obstacle (read by the obstacles).
    std::shared_ptr<eng::Prefab> destroyObstVFXPrefab;
    /// The hint object carrying Tuts.
    std::shared_ptr<eng::Prefab> tutorialPrefab;
    /// True once the data tables have loaded.
    bool dataLoaded = false;
    /// Raised when the stage under the balloon changes (old and new level id).
    PassAction onPassStage;
    /// Raised when the level under the balloon changes (old and new level id).
    PassAction onPassLevel;
    eng::Handle<ProtectorController> protector;
    /// The balloon in play; between runs the home screen keeps its preview balloon here.
    eng::Handle<BallController> balloon;
    /// The backdrop material "Gradient", loaded when the controller is created; every backdrop reads it.
    eng::MaterialPtr bgMat;
    /// Scroll speed while the shield is on; each shield start sets it.
    float boosterShieldSpeed = 1.0f;
    /// Level id under the balloon at the last detection.
    std::string curLevel;
    /// Stage index under the balloon at the last detection.
    int curStageIndex = 0;
    /// Booster state; the balloon ignores hits while it is Shield.
    Booster booster = Booster::None;
    bool isPausing = false;
    /// The booster templates ("Shield", "Bomb"), in the order they were delivered.
    std::vector<std::shared_ptr<eng::Prefab>> boosterPrefabs;
    /// Revives used in this run (one is allowed).
    int reviveCounter = 0;
    /// Set when the profile's highest level is raised, cleared by CleanGame.
    bool hasHighestLevel = false;
    /// The current pause belongs to a popup (the loading overlay reads it).
    bool pauseWithPopUp = false;
    /// The hint on screen.
    eng::Handle<Tuts> tutorial;
    /// Checkpoint reaches left before the shield ends.
    int remainShield = 0;
    /// Run when the shield ends.
    std::function<void()> onShieldComplete;
    eng::Handle<eng::GameObject> shieldVFX;
    eng::Handle<eng::GameObject> bombVFX;

    // --- the level run ------------------------------------------------------------------------------

    /// Starts a run on the level: clean, resume, spawn the players, lay out the course.
    void LoadGame(const std::string& levelID);
    /// Removes everything of the last run (it is gone at the end of the frame).
    void CleanGame();
    void PauseGame(bool pauseWithPopUp);
    void ResumeGame();
    /// The balloon's burst routine, 0.5 s of real time after the burst: revive popup once, else lose.
    void OnDead();
    /// Lose popup and "level_fail".
    void OnCompleteGame();
    /// Continues the run after a revive: balloon restored, bomb, a short shield.
    void OnRevive();
    /// Cleans, waits a frame, and reloads the level the balloon burst in.
    void RetryGame();
    void OnPassLevel(const std::string& oldLevelID, const std::string& newLevelID);
    /// Drives the first-run hints.
    void OnPassStage(const std::string& oldLevelID, const std::string& newLevelID);
    void SpawnPlayer();
    /// Loads and creates a balloon of the row; onComplete (may be empty) runs once it is set up.
    void SpawnBallAsync(const TabulaImpl::Ball* ballData, std::function<void()> onComplete);
    /// Opens the gift popup for the first passed level whose gift is unclaimed. Nothing calls it.
    bool IsHasGift();

    BallController* GetBalloon() const;
    void SetBalloon(BallController* ball);
    eng::Transform* GetGameContainer() const { return gameContainer.Get(); }
    eng::MaterialPtr GetBGMaterial() const { return bgMat; }
    Booster GetBooster() const { return booster; }
    void SetBooster(Booster value) { booster = value; }

    // --- the stage stream ---------------------------------------------------------------------------

    /// Requests the start stage and every stage of the level, in course order.
    void SpawnLevel(const std::string& levelID);
    /// Loads one stage template; on arrival it is set up, placed on top of the course and appended.
    void SpawnStage(int index, const std::string& levelId, const std::string& stageAddress,
                    std::function<void()> onComplete);
    /// The stream's step of a frame: scroll, remove and refill, detect, then each stage's obstacles.
    void ControlStage();
    void MoveStage();
    /// Finds the stage under the balloon and raises onPassStage / onPassLevel when it changed.
    void GetPlayingInfo();
    /// Refills the course up to five stages, level after level, then empty stages after the last level.
    void SpawnNextStage();
    /// The scroll speed: the shield's, else the level's speed plus the increases of its stages so far.
    float GetMoveSpeed() const;
    /// The stream's velocity this frame, world units per second: down, speed x 50 x frame time. The game
    /// logic runs on a fixed 1/65 s step, so this is speed x 50 / 65 while running and 0 while paused.
    eng::Vec2 GetMoveVelocity() const;

    // --- boosters -----------------------------------------------------------------------------------

    /// The booster template for a slot's kind; Random (and None, Freeze) picks any loaded template. Null
    /// when no template fits (not loaded yet, or none of that kind).
    std::shared_ptr<eng::Prefab> ChooseBooster(Booster _booster);
    /// Instantiates a booster template at a world position as a child of `parent` (the stage).
    eng::GameObject* SpawnBooster(const std::shared_ptr<eng::Prefab>& prefab, eng::Vec2 pos,
                                  eng::Transform* parent);
    /// Starts a shield for a number of checkpoint reaches (see GetDuration); a running shield is kept.
    void ActiveBoosterShield(float speed, int duration, bool isRevive, std::function<void()> onComplete);
    /// Clears the visible obstacles and projectiles.
    void ActiveBoosterBomb();
    void ActiveBoosterFreeze();
    /// Booster state back to None; the shield and bomb visuals go.
    void DeactiveBooster();
    /// A checkpoint reached (or a "Respawn" trigger met): counts the shield down and ends it at 0.
    void OnReachSpawnPos();
    /// Checkpoint reaches a shield of `duration` lasts: exactly `duration` for a revive; otherwise one more
    /// unless the balloon stands above the first and at or below the second checkpoint of its stage.
    int GetDuration(int duration, bool isRevive) const;

    // --- first-run hints ----------------------------------------------------------------------------

    /// Shows the hint (made once under gameContainer) with its hand moving from startPos to endPos.
    void ShowTutorial(eng::Vec2 startPos, eng::Vec2 endPos, eng::LoopType loopType);
    bool IsShowingTutorial() const;
    void EndTutorial();

    // --- the stream's job structures (declared for the stream; nothing schedules them) --------------

    /// One stage's entry for the detection job.
    struct StageInfo {
        float stagePosY = 0.0f;
        float halfSizeY = 0.0f;
        int stageIndex = 0;
        std::array<char, 32> levelId{};
    };
    /// Moves stage positions down by fixedTime x moveSpeed and flags the ones below their minPosY.
    struct StageMoveJob {
        float fixedTime = 0.0f;
        float moveSpeed = 0.0f;
        std::vector<eng::Vec2> positions;
        std::vector<float> minPosY;
        std::vector<float> spawnPosY;
        std::vector<eng::Vec2> newPos;
        std::vector<bool> destroyIndex;
        void Execute(int index);
    };
    /// Copies the entries whose stage spans playerPosY (bounds included) into curStages.
    struct GetPlayingInfoJob {
        float playerPosY = 0.0f;
        std::vector<StageInfo> stageInfos;
        std::vector<StageInfo> curStages;
        void Execute(int index);
    };

    // --- engine hooks -------------------------------------------------------------------------------

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- inspection (tests, the auto-player, the event log) -----------------------------------------

    /// Stage loads requested by this run and not yet placed.
    int PendingStageCount() const { return static_cast<int>(requestedStages.size()); }
    /// The last real level (an id with a level row) the run was in; what a retry reloads.
    const std::string& LastRealLevel() const { return lastRealLevel; }
    /// Opens a popup by name through the navigator, after posting "popup_requested" on RunEvents.
    void OpenPopup(const std::string& name, std::any data = {},
                   eng::NavigableController::Callback onActive = {},
                   eng::NavigableController::Callback onDeactive = {});

private:
    struct StageRequest {
        long long serial = 0;
        int index = 0;
        std::string levelId;
        std::string address;
        std::function<void()> onComplete;
        bool arrived = false;
        std::shared_ptr<eng::Prefab> prefab;
    };
    /// Where the next refill continues: the last stage asked for in this run (arrived or not).
    struct StageCursor {
        bool valid = false;
        int index = 0;
        std::string level;
    };

    void SetStagePos(Stage* stage);
    void PlaceArrivedStages();
    void PlaceStage(StageRequest& request);
    void PlaceBalloonOnStart(eng::Vec2 spot);
    void RequestStage(int index, const std::string& levelId, const std::string& stageAddress,
                      std::function<void()> onComplete);
    void ClearObstacles();
    void SetPausing(bool pausing, bool withPopUp);
    eng::Routine RetryRoutine();
    std::string RetryLevel() const;
    void EnsureGameContainer();

    /// Incremented by CleanGame: loads that arrive for an older run are dropped.
    long long runSerial = 0;
    long long nextRequestSerial = 1;
    /// Stage loads of this run in request order; placed strictly in that order as they arrive.
    std::vector<StageRequest> requestedStages;
    StageCursor cursor;
    std::string lastRealLevel;
    bool balloonLoading = false;
    bool protectorLoading = false;
    std::optional<eng::Vec2> pendingBalloonSpot;
    bool balloonWasDead = false;
};
