// The level run's cost: one game frame with five of the densest stages in the course, beside the physics
// step of the same world, and a whole level played headless as fast as the machine goes.
//
// The game is the real one (content, tables, controller, balloon, protector, obstacles) in a headless engine
// without drawing: every module the game runs on is set up as a headless run sets it up (the UI toolkit and
// the navigator with the game screen open included), the visibility pass too (the bomb and the stream ask
// what a camera sees). A finger sweeps the protector back and forth through the obstacles, so the frames
// measured have contacts in them.

#include "engine/assets/Assets.h"
#include "engine/assets/SceneKinds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/DataFolder.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UISystem.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/ScreenNames.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kDt = 1.0 / 65.0;
/// Frames a dense course is played before it is laid out again, so the measured frames keep five full
/// stages in play.
constexpr int kFramesPerCourse = 130;

/// A headless engine with the game started: tables loaded, a fresh profile with the hints done, the
/// controller made from its prefab, a camera like the game's.
class HeadlessGame {
public:
    HeadlessGame() {
        eng::Log::SetConsoleEnabled(false);
        eng::Time::Reset();
        eng::Random::InitState(1);
        eng::Screen::SetFallbackSize(540, 960);
        dataDir = std::filesystem::temp_directory_path() / ("bg-game-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        eng::DataFolder::SetOverride(dataDir);

        engine = std::make_unique<eng::Engine>();
        eng::Engine& e = *engine;
        e.headless = true;
        const auto content = eng::Assets::ResolveContentDir();
        eng::Assets::Init(content);
        eng::Assets::AttachTo(e);
        eng::InstallSceneLoader(e.world());
        eng::InitTime(e);
        eng::InitTween(e);
        eng::InitPhysics(e, content);
        eng::InitInput(e, {});
        eng::AudioOptions audio;
        audio.backend = eng::AudioOptions::Backend::Null;
        eng::InitAudio(e, audio);
        eng::PlatformOptions platform;
        platform.headless = true;
        platform.installSignalHandlers = false;
        eng::InitPlatform(e, platform);
        eng::InitUI(e, {});
        e.AddHook(
            eng::FramePhase::Visibility, [] { eng::RenderSystem::UpdateVisibility(); }, "bench.visibility");

        eng::GameObject* cam = eng::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<eng::Camera>();
        camera->orthographicSize = 2.7f / camera->aspect();
        cam->MarkSurvivesSceneChanges();

        GameData profile;
        profile.isTutorialCompleted = true;
        UserInfo::Instance().LoadData(profile);
        bool loaded = false;
        TabulaImpl::DataManager::Instance().InitData([&loaded] { loaded = true; });
        if (auto prefab = eng::Assets::LoadSync<eng::Prefab>("GameController"))
            prefab->Instantiate()->MarkSurvivesSceneChanges();
        game = GameController::Instance();
        eng::GameObject* nav = eng::GameObject::Create("SceneManager");
        nav->AddComponent<eng::Navigator>();
        for (int i = 0; i < 10 && !loaded; ++i)
            e.Step(kDt);
        game->dataLoaded = loaded;
        // The game screen over the run, as the play button opens it.
        eng::Navigator::Instance()->OpenScreen(ScreenNames::GAME);
        for (int i = 0; i < 60; ++i)
            e.Step(kDt);
    }

    ~HeadlessGame() {
        engine.reset();
        eng::Input::Reset();
        eng::Assets::Shutdown();
        eng::Platform::Reset();
        eng::DataFolder::SetOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Step(kDt);
    }

    /// The stage templates with the most obstacles, most first.
    static std::vector<std::string> DensestStages(int count) {
        std::vector<std::pair<int, std::string>> sizes;
        for (const std::string& address : eng::Assets::Addresses()) {
            if (address.rfind("Stage", 0) != 0)
                continue;
            auto prefab = eng::Assets::LoadSync<eng::Prefab>(address);
            auto root = prefab ? prefab->BuildDetached() : nullptr;
            const Stage* stage = root ? root->GetComponent<Stage>() : nullptr;
            if (stage)
                sizes.emplace_back(static_cast<int>(stage->obstacles.size()), address);
        }
        std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (int i = 0; i < count && i < static_cast<int>(sizes.size()); ++i)
            out.push_back(sizes[static_cast<std::size_t>(i)].second);
        return out;
    }

    /// A course of the given stages at the last level's speed, with the balloon in place and the player
    /// out of the way (it never touches anything).
    void LayDenseCourse(const std::vector<std::string>& addresses) {
        game->CleanGame();
        Step(1);
        game->ResumeGame();
        game->SpawnPlayer();
        const std::string level = "LVL040";
        for (int k = 0; k < static_cast<int>(addresses.size()); ++k)
            game->SpawnStage(k, level, addresses[static_cast<std::size_t>(k)], nullptr);
        Step(2);
        if (BallController* ball = game->balloon.Get())
            ball->transform()->SetPosition({0.0f, -2.4f});
        game->curLevel = level;
        game->curStageIndex = 0;
    }

    /// Moves the finger one frame further along a sweep over the upper two thirds of the screen, where the
    /// course's obstacles come down; the protector follows it as it follows a player's finger.
    void SweepFinger() {
        const double t = static_cast<double>(sweepFrame++) * kDt;
        const eng::Vec2 at{static_cast<float>(270.0 + 210.0 * std::sin(t * 2.3)),
                           static_cast<float>(620.0 + 200.0 * std::sin(t * 1.7))};
        if (!fingerDown) {
            eng::Input::InjectPointerDown(at, 0);
            fingerDown = true;
        } else {
            eng::Input::InjectPointerMove(at, 0);
        }
    }

    std::size_t BodyCount() const {
        const auto& worlds = eng::PhysicsWorld::LiveWorlds();
        return worlds.empty() ? 0 : worlds.front()->BodyCount();
    }

    std::unique_ptr<eng::Engine> engine;
    GameController* game = nullptr;
    eng::Camera* camera = nullptr;

private:
    std::filesystem::path dataDir;
    long long sweepFrame = 0;
    bool fingerDown = false;
};

/// One whole game frame (input, physics with the protector's contacts, the run's work, obstacles, timers,
/// tweens, the UI's layout and events, visibility), no drawing.
void BM_GameFrameFiveDenseStages(benchmark::State& state) {
    HeadlessGame g;
    const auto dense = HeadlessGame::DensestStages(5);
    g.LayDenseCourse(dense);
    int frames = 0;
    std::size_t bodies = 0;
    for (auto _ : state) {
        if (frames == kFramesPerCourse) {
            state.PauseTiming();
            g.LayDenseCourse(dense);
            frames = 0;
            state.ResumeTiming();
        }
        g.SweepFinger();
        g.engine->Step(kDt);
        ++frames;
        bodies = std::max(bodies, g.BodyCount());
    }
    state.SetLabel(std::to_string(g.game->stages.size()) + " stages, up to " + std::to_string(bodies) +
                   " bodies");
}
BENCHMARK(BM_GameFrameFiveDenseStages)->Unit(benchmark::kMicrosecond);

/// The physics step alone, of the same world at the same moments: each iteration is one game frame as above,
/// of which only the frame's own physics step (the engine's physics phase) is timed.
void BM_PhysicsStepFiveDenseStages(benchmark::State& state) {
    HeadlessGame g;
    const auto dense = HeadlessGame::DensestStages(5);
    g.LayDenseCourse(dense);
    using Clock = std::chrono::steady_clock;
    Clock::time_point begin{};
    double stepSeconds = 0.0;
    // The input phase runs just before the physics phase, and this hook after the module's own physics hook.
    const int before = g.engine->AddHook(
        eng::FramePhase::Input, [&begin] { begin = Clock::now(); }, "bench.step-begin");
    const int after = g.engine->AddHook(
        eng::FramePhase::Physics,
        [&] { stepSeconds = std::chrono::duration<double>(Clock::now() - begin).count(); }, "bench.step-end");
    int frames = 0;
    for (auto _ : state) {
        if (frames == kFramesPerCourse) {
            g.LayDenseCourse(dense);
            frames = 0;
        }
        g.SweepFinger();
        g.engine->Step(kDt);
        ++frames;
        state.SetIterationTime(stepSeconds);
    }
    g.engine->RemoveHook(before);
    g.engine->RemoveHook(after);
}
BENCHMARK(BM_PhysicsStepFiveDenseStages)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The densest stretch of real play: "LVL040" played from its start (the balloon's collider off, so nothing
/// bursts it) while the finger sweeps the protector through the course; the 130 frames in which the world
/// holds the most bodies (about 140: stages, walls, obstacles, projectiles, boosters) are the ones measured.
/// Each round replays the level up to that stretch untimed, then times the stretch frame by frame.
class DensestStretch {
public:
    static constexpr int kFrames = 130;

    explicit DensestStretch(HeadlessGame& game) : g(game) {
        std::vector<std::size_t> counts;
        Start();
        bool passed = false;
        const int subscription =
            RunEvents::Subscribe([&passed](const std::string& name, const RunEvents::Fields& f) {
                if (name == "level_passed" && f.is_object() && f.value("from", "") == "LVL040")
                    passed = true;
            });
        for (int i = 0; i < 20000 && !passed; ++i) {
            Frame();
            counts.push_back(g.BodyCount());
        }
        RunEvents::Unsubscribe(subscription);
        std::size_t best = 0, sum = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            sum += counts[i];
            if (i >= kFrames)
                sum -= counts[i - kFrames];
            if (i + 1 >= kFrames && sum > best) {
                best = sum;
                firstFrame = static_cast<int>(i + 1 - kFrames);
            }
        }
        for (std::size_t i = static_cast<std::size_t>(firstFrame);
             i < counts.size() && i < static_cast<std::size_t>(firstFrame + kFrames); ++i)
            peakBodies = std::max(peakBodies, counts[i]);
        played = kFrames; // the first round starts by replaying
    }

    /// Plays up to the next measured frame (replaying the level when a stretch is over), untimed.
    void Prepare() {
        if (played < kFrames)
            return;
        Start();
        for (int i = 0; i < firstFrame; ++i)
            Frame();
        played = 0;
    }
    /// One measured frame.
    void Frame() {
        g.SweepFinger();
        g.engine->Step(kDt);
        ++played;
        if (!shielded)
            if (BallController* ball = g.game->balloon.Get(); ball && ball->circleCollider) {
                ball->circleCollider->SetEnabled(false);
                shielded = true;
            }
    }

    std::size_t peakBodies = 0;

private:
    void Start() {
        g.game->LoadGame("LVL040");
        shielded = false;
    }

    HeadlessGame& g;
    int firstFrame = 0;
    int played = 0;
    bool shielded = false;
};

/// One whole game frame at the densest stretch of the last level: input, physics with the protector's
/// contacts, the run's work, obstacles, timers, tweens, the UI's layout and events, visibility; no drawing.
void BM_GameFrameDensestStretch(benchmark::State& state) {
    HeadlessGame g;
    DensestStretch run(g);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        run.Prepare();
        const auto begin = Clock::now();
        run.Frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.SetLabel("up to " + std::to_string(run.peakBodies) + " bodies");
}
BENCHMARK(BM_GameFrameDensestStretch)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The physics step of the same frames: only the frame's own physics phase is timed.
void BM_PhysicsStepDensestStretch(benchmark::State& state) {
    HeadlessGame g;
    DensestStretch run(g);
    using Clock = std::chrono::steady_clock;
    Clock::time_point begin{};
    double stepSeconds = 0.0;
    const int before = g.engine->AddHook(
        eng::FramePhase::Input, [&begin] { begin = Clock::now(); }, "bench.step-begin");
    const int after = g.engine->AddHook(
        eng::FramePhase::Physics,
        [&] { stepSeconds = std::chrono::duration<double>(Clock::now() - begin).count(); }, "bench.step-end");
    for (auto _ : state) {
        run.Prepare();
        run.Frame();
        state.SetIterationTime(stepSeconds);
    }
    g.engine->RemoveHook(before);
    g.engine->RemoveHook(after);
    state.SetLabel("up to " + std::to_string(run.peakBodies) + " bodies");
}
BENCHMARK(BM_PhysicsStepDensestStretch)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The last level from start to finish, as fast as it goes; the balloon's collider is off so nothing
/// bursts it and the whole course is played. Reports frames per second.
void BM_WholeLevelHeadless(benchmark::State& state) {
    HeadlessGame g;
    long long frames = 0;
    std::size_t bodies = 0;
    bool passed = false;
    const int subscription =
        RunEvents::Subscribe([&passed](const std::string& name, const RunEvents::Fields& f) {
            if (name == "level_passed" && f.is_object() && f.value("from", "") == "LVL040")
                passed = true;
        });
    for (auto _ : state) {
        passed = false;
        g.game->LoadGame("LVL040");
        bool shielded = false;
        for (int i = 0; i < 20000 && !passed; ++i) {
            g.engine->Step(kDt);
            ++frames;
            bodies = std::max(bodies, g.BodyCount());
            if (!shielded)
                if (BallController* ball = g.game->balloon.Get(); ball && ball->circleCollider) {
                    ball->circleCollider->SetEnabled(false);
                    shielded = true;
                }
        }
    }
    RunEvents::Unsubscribe(subscription);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetLabel("up to " + std::to_string(bodies) + " bodies");
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
