// The level run's cost: one game frame with five of the densest stages in the course, and one frame of the
// densest stretch that real play of the levels reaches, each beside the physics step of the same world; and
// a whole level played headless as fast as the machine goes.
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
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

/// Where a frame's time goes, phase by phase: a mark at the end of the engine's phases (each added after the
/// modules' own hooks, so it runs last in its phase) and one after the frame. A span holds the core work that
/// runs before its phase's hooks too: "start" is the asset completions and the Start calls, "update" the
/// Update calls and the UI's hit test and events, "timers" the coroutines, timed calls, interval timers and
/// tweens, "late" the LateUpdate calls and the UI's layout check, "end" the end-of-frame waits, the destroy
/// flush and the saves. The marks read the clock nine times a frame, so they are only set up on request.
class PhaseClock {
public:
    enum Span { Input, Physics, Start, Update, Timers, Late, Visibility, End, kSpans };
    static constexpr const char* kNames[kSpans] = {"input", "physics", "start", "update",
                                                   "timers", "late", "visibility", "end"};
    using Clock = std::chrono::steady_clock;

    explicit PhaseClock(eng::Engine& e) : engine(e) {
        const std::pair<eng::FramePhase, Span> marks[] = {
            {eng::FramePhase::Input, Input},    {eng::FramePhase::Physics, Physics},
            {eng::FramePhase::Start, Start},    {eng::FramePhase::Update, Update},
            {eng::FramePhase::Tweens, Timers},  {eng::FramePhase::LateUpdate, Late},
            {eng::FramePhase::Visibility, Visibility}};
        for (const auto& [phase, span] : marks)
            hooks.push_back(e.AddHook(phase, [this, span = span] { at[span] = Clock::now(); }, "bench.phase"));
    }
    ~PhaseClock() {
        for (int id : hooks)
            engine.RemoveHook(id);
    }
    PhaseClock(const PhaseClock&) = delete;
    PhaseClock& operator=(const PhaseClock&) = delete;

    void BeginFrame() { begin = Clock::now(); }
    /// Adds the frame that just ended to the totals.
    void EndFrame() {
        at[End] = Clock::now();
        Clock::time_point from = begin;
        for (int i = 0; i < kSpans; ++i) {
            totals[i] += std::chrono::duration<double>(at[i] - from).count();
            from = at[i];
        }
    }
    double totals[kSpans] = {};

private:
    eng::Engine& engine;
    std::vector<int> hooks;
    Clock::time_point begin{};
    Clock::time_point at[kSpans]{};
};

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
            eng::FramePhase::Visibility,
            [this] {
                const auto begin = std::chrono::steady_clock::now();
                eng::RenderSystem::UpdateVisibility();
                lastVisibilitySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            },
            "bench.visibility");

        if (const char* phasesWanted = std::getenv("BG_BENCH_PHASES"); phasesWanted && *phasesWanted == '1')
            phases = std::make_unique<PhaseClock>(e);

        eng::GameObject* cam = eng::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<eng::Camera>();
        camera->orthographicSize = 2.7f / camera->aspect();
        cam->MarkSurvivesSceneChanges();

        LoadProfile();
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
        phases.reset(); // its marks are hooks of the engine
        engine.reset();
        eng::Input::Reset();
        eng::Assets::Shutdown();
        eng::Platform::Reset();
        eng::DataFolder::SetOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    /// A fresh profile with the hints done.
    static void LoadProfile() {
        GameData profile;
        profile.isTutorialCompleted = true;
        UserInfo::Instance().LoadData(profile);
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
    /// How long the last frame's visibility pass took.
    double lastVisibilitySeconds = 0.0;
    /// With BG_BENCH_PHASES=1, where the last frame's time went (see PhaseClock).
    std::unique_ptr<PhaseClock> phases;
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

/// One level played the way a player meets it: loaded from its start with the random numbers seeded alike
/// every time (so every run of it is the same run), the balloon's collider off so nothing bursts it, and the
/// finger sweeping the protector through the course. The run ends when the balloon enters the next level.
class LevelRun {
public:
    LevelRun(HeadlessGame& game, std::string levelId) : g(game), level(std::move(levelId)) {
        subscription = RunEvents::Subscribe([this](const std::string& name, const RunEvents::Fields& f) {
            if (name == "level_passed" && f.is_object() && f.value("from", "") == level)
                passed = true;
        });
    }
    ~LevelRun() { RunEvents::Unsubscribe(subscription); }
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    /// Loads the level anew on the bench's fresh profile. Popups a run before opened (the win popup, a gift
    /// or rating popup: they pause the game) are closed first, as the player's answer would close them.
    void Start() {
        eng::Navigator* nav = eng::Navigator::Instance();
        for (int i = 0; nav && i < 240 && (!nav->PopupStack().empty() || nav->IsBusy()); ++i) {
            if (!nav->PopupStack().empty())
                nav->ClosePopup(nav->PopupStack().back(), true);
            g.Step(1);
        }
        g.LoadProfile();
        eng::Random::InitState(1);
        g.game->LoadGame(level);
        passed = false;
        shielded = false;
        frames = 0;
    }
    /// One frame of the run.
    void Frame() {
        g.SweepFinger();
        g.engine->Step(kDt);
        ++frames;
        if (!shielded)
            if (BallController* ball = g.game->balloon.Get(); ball && ball->circleCollider) {
                ball->circleCollider->SetEnabled(false);
                shielded = true;
            }
    }
    /// True once the balloon entered the next level (or, for a run that never gets there, after a cap far
    /// beyond any level's length).
    bool Over() const { return passed || frames >= kMaxFrames; }

    const std::string& Level() const { return level; }
    int Frames() const { return frames; }
    bool Passed() const { return passed; }

private:
    static constexpr int kMaxFrames = 40000;

    HeadlessGame& g;
    std::string level;
    int subscription = 0;
    int frames = 0;
    bool passed = false;
    bool shielded = false;
};

/// Where real play is densest: the level of the tables whose run holds the most bodies over 130 frames
/// (stages, walls, obstacles, projectiles, boosters), and the first of those frames. The run's first second
/// is left out: its frames lay the level's stages as they arrive, which is loading, not play. Found once per
/// process by playing every level (about 40 s); BG_BENCH_DENSEST_LEVEL=<id> plays that level alone instead.
struct DensestPlay {
    static constexpr int kFrames = 130;
    static constexpr int kLoadingFrames = 65;

    std::string level;
    int firstFrame = 0;
    double meanBodies = 0.0;
    int levelsPlayed = 0;

    static const DensestPlay& Find(HeadlessGame& g) {
        static const DensestPlay found = Survey(g);
        return found;
    }

private:
    static DensestPlay Survey(HeadlessGame& g) {
        std::vector<std::string> levels;
        if (const char* only = std::getenv("BG_BENCH_DENSEST_LEVEL"); only && *only)
            levels.emplace_back(only);
        else
            for (const TabulaImpl::Level* row : TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Level>())
                levels.push_back(row->Id);
        DensestPlay best;
        std::size_t bestSum = 0;
        for (const std::string& id : levels) {
            LevelRun run(g, id);
            run.Start();
            std::vector<std::size_t> counts;
            while (!run.Over()) {
                run.Frame();
                counts.push_back(g.BodyCount());
            }
            ++best.levelsPlayed;
            std::size_t sum = 0;
            for (std::size_t i = kLoadingFrames; i < counts.size(); ++i) {
                sum += counts[i];
                if (i >= kFrames + kLoadingFrames)
                    sum -= counts[i - kFrames];
                if (i + 1 >= kFrames + kLoadingFrames && sum > bestSum) {
                    bestSum = sum;
                    best.level = id;
                    best.firstFrame = static_cast<int>(i + 1 - kFrames);
                }
            }
        }
        best.meanBodies = static_cast<double>(bestSum) / kFrames;
        return best;
    }
};

/// Plays the densest stretch again and again: each replay loads its level and plays up to the stretch
/// untimed, then every one of the stretch's frames is a measured frame.
class DensestStretch {
public:
    explicit DensestStretch(HeadlessGame& game) : play(DensestPlay::Find(game)), run(game, play.level), g(game) {}

    /// Gets the next measured frame ready (replaying up to the stretch when the last one is over).
    void Prepare() {
        if (played > 0 && played < DensestPlay::kFrames)
            return;
        run.Start();
        while (run.Frames() < play.firstFrame && !run.Over())
            run.Frame();
        played = 0;
    }
    /// One measured frame. (Kept a function of its own, so a profiler can collect these frames alone.)
    [[gnu::noinline]] void Frame() {
        if (g.phases)
            g.phases->BeginFrame();
        run.Frame();
        if (g.phases)
            g.phases->EndFrame();
        ++played;
        paused = paused || g.game->isPausing;
        const std::size_t bodies = g.BodyCount();
        peakBodies = std::max(peakBodies, bodies);
        bodySum += bodies;
        ++measured;
    }

    std::string Label() const {
        const double mean = measured ? static_cast<double>(bodySum) / static_cast<double>(measured) : 0.0;
        char text[160];
        std::snprintf(text, sizeof text, "%s frames %d-%d: %.0f bodies (up to %zu); densest of %d levels",
                      play.level.c_str(), play.firstFrame + 1, play.firstFrame + DensestPlay::kFrames, mean,
                      peakBodies, play.levelsPlayed);
        return std::string(text) + (paused ? "; PAUSED in the measured frames" : "");
    }

private:
    const DensestPlay& play;
    LevelRun run;
    HeadlessGame& g;
    int played = 0;
    std::size_t peakBodies = 0;
    std::size_t bodySum = 0;
    std::size_t measured = 0;
    bool paused = false;
};

/// Replays of the densest stretch per benchmark run (every frame of each is measured).
constexpr int kStretchReplays = 8;

/// One whole game frame at the densest stretch of real play: input, physics with the protector's contacts,
/// the run's work, obstacles, timers, tweens, the UI's layout and events, visibility; no drawing.
void BM_GameFrameDensestStretch(benchmark::State& state) {
    HeadlessGame g;
    DensestStretch stretch(g);
    using Clock = std::chrono::steady_clock;
    double visibilitySeconds = 0.0;
    for (auto _ : state) {
        stretch.Prepare();
        const auto begin = Clock::now();
        stretch.Frame();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        visibilitySeconds += g.lastVisibilitySeconds;
    }
    // The visibility pass's share of the frame, per frame.
    state.counters["visibility_us"] = benchmark::Counter(visibilitySeconds * 1e6, benchmark::Counter::kAvgIterations);
    // BG_BENCH_PHASES=1: every span of the frame, per frame ("phase_visibility_us" holds the bench's own
    // clock reads around the pass too).
    if (g.phases)
        for (int i = 0; i < PhaseClock::kSpans; ++i)
            state.counters["phase_" + std::string(PhaseClock::kNames[i]) + "_us"] =
                benchmark::Counter(g.phases->totals[i] * 1e6, benchmark::Counter::kAvgIterations);
    state.SetLabel(stretch.Label());
}
BENCHMARK(BM_GameFrameDensestStretch)
    ->UseManualTime()
    ->Iterations(DensestPlay::kFrames * kStretchReplays)
    ->Unit(benchmark::kMicrosecond);

/// The physics step of the same frames: only the frame's own physics phase is timed.
void BM_PhysicsStepDensestStretch(benchmark::State& state) {
    HeadlessGame g;
    DensestStretch stretch(g);
    using Clock = std::chrono::steady_clock;
    Clock::time_point begin{};
    double stepSeconds = 0.0;
    const int before = g.engine->AddHook(
        eng::FramePhase::Input, [&begin] { begin = Clock::now(); }, "bench.step-begin");
    const int after = g.engine->AddHook(
        eng::FramePhase::Physics,
        [&] { stepSeconds = std::chrono::duration<double>(Clock::now() - begin).count(); }, "bench.step-end");
    for (auto _ : state) {
        stretch.Prepare();
        stretch.Frame();
        state.SetIterationTime(stepSeconds);
    }
    g.engine->RemoveHook(before);
    g.engine->RemoveHook(after);
    state.SetLabel(stretch.Label());
}
BENCHMARK(BM_PhysicsStepDensestStretch)
    ->UseManualTime()
    ->Iterations(DensestPlay::kFrames * kStretchReplays)
    ->Unit(benchmark::kMicrosecond);

/// The last level of the tables from its start until the balloon enters the level after it, as fast as it
/// goes, with the finger sweeping the protector through it as above. Reports frames per second.
void BM_WholeLevelHeadless(benchmark::State& state) {
    HeadlessGame g;
    const auto levels = TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Level>();
    const std::string last = levels.empty() ? std::string("LVL001") : levels.back()->Id;
    LevelRun run(g, last);
    long long frames = 0;
    std::size_t bodies = 0;
    bool allPassed = true;
    for (auto _ : state) {
        state.PauseTiming();
        run.Start();
        state.ResumeTiming();
        while (!run.Over()) {
            run.Frame();
            bodies = std::max(bodies, g.BodyCount());
        }
        frames += run.Frames();
        allPassed = allPassed && run.Passed();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetLabel(last + ", up to " + std::to_string(bodies) + " bodies" +
                   (allPassed ? "" : "; NOT PASSED: the run stopped at the frame cap"));
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
