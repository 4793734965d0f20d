// The front of the game: process start to the first interactive frame (headless, and in a window on a
// virtual X display), and, headless on the software renderer, the home screen's frame while its level pages
// scroll and a popup's show animation (scale and fade), at 540 x 960 and 1080 x 2340.
#include "engine/assets/Assets.h"
#include "engine/assets/SceneKinds.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include "engine/storage/DataFolder.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Executable() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "balloon-guard";
}

/// The game from its first scene, in this process: the home screen up, its start-up overlay over.
class Front {
public:
    Front(int width, int height) {
        eng::Log::SetConsoleEnabled(false);
        eng::Time::Reset();
        eng::Random::InitState(1);
        eng::Screen::SetFallbackSize(width, height);
        data = fs::temp_directory_path() / ("bg-front-bench-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        eng::DataFolder::SetOverride(data);
        engine.headless = true;
        const auto content = eng::Assets::ResolveContentDir();
        eng::Assets::Init(content);
        eng::Assets::AttachTo(engine);
        eng::InstallSceneLoader(engine.world());
        eng::InitTime(engine);
        eng::InitTween(engine);
        eng::InputOptions input;
        input.screenSize = {static_cast<float>(width), static_cast<float>(height)};
        eng::InitInput(engine, input);
        eng::AudioOptions audio;
        audio.backend = eng::AudioOptions::Backend::Recording;
        eng::InitAudio(engine, audio);
        eng::PlatformOptions platform;
        platform.headless = true;
        platform.installSignalHandlers = false;
        eng::InitPlatform(engine, platform);
        eng::InitPhysics(engine, content);
        eng::RenderOptions render;
        render.headless = true;
        render.width = width;
        render.height = height;
        eng::InitRender(engine, render);
        eng::InitUI(engine, {});
        engine.world().LoadScene("Main");
        for (int i = 0;
             i < 600 && (Loading::IsShowing() || !eng::Navigator::Instance() ||
                         eng::Navigator::Instance()->CurrentScreen() != ScreenNames::HOME ||
                         !GameController::Instance()->dataLoaded || eng::Navigator::Instance()->IsBusy());
             ++i)
            Step();
        Step(5);
    }
    ~Front() {
        engine.Quit();
        engine.world().Clear();
        eng::ShutdownUI();
        eng::ShutdownRender();
        eng::Input::Reset();
        eng::Assets::Shutdown();
        eng::Platform::Reset();
        eng::DataFolder::SetOverride({});
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }
    void Step(int frames = 1) { engine.StepFrames(frames); }
    /// One frame, timed.
    double TimedStep() {
        const auto t0 = Clock::now();
        engine.StepFrames(1);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    void Idle() {
        for (int i = 0; i < 600 && eng::Navigator::Instance()->IsBusy(); ++i)
            Step();
    }

    eng::Engine engine;

private:
    fs::path data;
};

/// One line from `fd` (without its newline), waiting at most `timeoutMs`; empty on timeout or end of file.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (::poll(&p, 1, std::max(left, 1)) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

/// An X server of the benchmark's own (Xvfb: no GPU, so GL is Mesa's software rasteriser), started on first
/// use and stopped when the benchmark ends. `display` is empty, with the reason in `why`, when there is none.
class VirtualDisplay {
public:
    static VirtualDisplay& Get() {
        static VirtualDisplay instance;
        return instance;
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string display;
    std::string why;

private:
    VirtualDisplay() {
        const std::string xvfb = FindInPath("Xvfb");
        if (xvfb.empty()) {
            why = "Xvfb not found (apt-get install xvfb); the windowed start is not measured";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        // Xvfb writes the display number it chose to -displayfd, a descriptor it inherits.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {xvfb,           "-displayfd", "3",   "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid = -1;
            ::close(fds[0]);
            why = "cannot start Xvfb: " + std::string(std::strerror(spawned));
            return;
        }
        std::string number = ReadLine(fds[0], 10000);
        ::close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not say which display it opened";
            return;
        }
        display = ":" + number;
    }
    static std::string FindInPath(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string all = path ? path : "/usr/bin:/bin";
        for (std::size_t start = 0; start <= all.size();) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            const fs::path candidate = fs::path(all.substr(start, end - start)) / name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            start = end + 1;
        }
        return {};
    }
    pid_t pid = -1;
};

/// How the game is started: headless, or in a window on the virtual display.
enum class StartMode { Headless = 0, Window = 1, WindowWithSoundDevice = 2 };

/// Times `balloon-guard` from its spawn to its first interactive frame: the end of the first frame that
/// began with a screen open (the home screen; in a window, that frame drawn and presented), which the game
/// reports on BG_STARTUP_MARK_FD. Range 0 is the mode, range 1 whether the data folder is kept from a
/// previous launch (1) or made afresh each time (0, the very first launch). `exit_ms` is the rest of the
/// process (one frame more, quitting, the exit).
void BM_ProcessStartToFirstInteractiveFrame(benchmark::State& state) {
    const auto mode = static_cast<StartMode>(state.range(0));
    const bool keepData = state.range(1) != 0;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    if (mode == StartMode::Headless) {
        state.SetLabel(keepData ? "headless, later launch" : "headless, first launch");
    } else {
        const VirtualDisplay& x = VirtualDisplay::Get();
        if (x.display.empty()) {
            state.SkipWithError(x.why.c_str());
            return;
        }
        std::erase_if(env, [](const std::string& v) {
            return v.starts_with("DISPLAY=") || v.starts_with("SDL_VIDEODRIVER=") ||
                   v.starts_with("SDL_AUDIODRIVER=");
        });
        env.push_back("DISPLAY=" + x.display);
        env.push_back("SDL_VIDEODRIVER=x11");
        // Without SDL_AUDIODRIVER, SDL probes the machine's own sound devices (none on a build machine);
        // its dummy driver is a device that takes the sound, so the music is made and played.
        if (mode == StartMode::WindowWithSoundDevice)
            env.push_back("SDL_AUDIODRIVER=dummy");
        std::string label = mode == StartMode::Window ? "window (Xvfb), the machine's sound"
                                                      : "window (Xvfb), SDL's dummy sound device";
        state.SetLabel(label + (keepData ? ", later launch" : ", first launch"));
    }
    const fs::path exe = Executable();
    const fs::path data = fs::temp_directory_path() / ("bg-front-start-" + std::to_string(::getpid()));
    std::vector<std::string> args = {exe.string(), "--frames", "3", "--data-dir", data.string()};
    if (mode == StartMode::Headless)
        args.insert(args.begin() + 1, "--headless");

    auto launch = [&](double& toMark, double& toExit) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        std::vector<std::string> childEnv = env;
        childEnv.push_back("BG_STARTUP_MARK_FD=3");
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : childEnv)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const auto t0 = Clock::now();
        const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            return false;
        }
        const bool marked = ReadLine(fds[0], 30000).starts_with("first-frame");
        const auto t1 = Clock::now();
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        toMark = std::chrono::duration<double>(t1 - t0).count();
        toExit = std::chrono::duration<double>(Clock::now() - t1).count();
        return marked && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    double mark = 0, exit = 0, exitTotal = 0;
    fs::remove_all(data);
    if (keepData && !launch(mark, exit)) {
        state.SkipWithError("balloon-guard failed (the untimed first launch)");
        return;
    }
    for (auto _ : state) {
        if (!keepData)
            fs::remove_all(data);
        if (!launch(mark, exit)) {
            state.SkipWithError("balloon-guard failed or never reported its first frame");
            break;
        }
        state.SetIterationTime(mark);
        exitTotal += exit;
    }
    state.counters["exit_ms"] = benchmark::Counter(exitTotal * 1000.0, benchmark::Counter::kAvgIterations);
    fs::remove_all(data);
}
BENCHMARK(BM_ProcessStartToFirstInteractiveFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"mode", "keep_data"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

/// Making the pixels of a sheet the home screen draws in its first frames (its texture's first draw):
/// range 0 picks the sheet (the UI sheet, the shop's balloon icons, the preview balloons).
void BM_FirstDrawOfAStartSheet(benchmark::State& state) {
    static const char* const kSheets[] = {"SpriteUI", "BalloonIcons", "BalloonSprites"};
    const char* id = kSheets[state.range(0)];
    state.SetLabel(id);
    eng::Log::SetConsoleEnabled(false);
    eng::Assets::Init(eng::Assets::ResolveContentDir());
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = eng::Assets::LoadSync<eng::SpriteSheet>(id);
        if (!sheet || !sheet->texture) {
            state.SkipWithError("the sheet does not load");
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(sheet->texture->pixels().data());
        state.PauseTiming();
        sheet.reset();
        eng::Assets::Release(id);
        state.ResumeTiming();
    }
    eng::Assets::Shutdown();
}
BENCHMARK(BM_FirstDrawOfAStartSheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HomePageScroll(benchmark::State& state) {
    Front front(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ScreenHome* home = ScreenHome::Instance();
    home->OnBtnLevelClicked();
    front.Step(40);
    eng::PageScroller* pages = home->srLevelPanelContainer.Get();
    int frame = 0, page = 0, direction = 1;
    for (auto _ : state) {
        // A new page every 12 frames: the view is always on its way somewhere.
        if (frame++ % 12 == 0) {
            if (page + direction < 0 || page + direction >= pages->pageCount())
                direction = -direction;
            page += direction;
            pages->GoToPage(page);
        }
        state.SetIterationTime(front.TimedStep());
    }
}
BENCHMARK(BM_HomePageScroll)
    ->Args({540, 960})
    ->Args({1080, 2340})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PopupShowAnimation(benchmark::State& state) {
    Front front(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    eng::Navigator* navigator = eng::Navigator::Instance();
    navigator->OpenScreen(ScreenNames::GAME);
    front.Step(3);
    front.Idle();
    bool animating = false;
    for (auto _ : state) {
        if (!animating) {
            state.PauseTiming();
            if (!navigator->PopupStack().empty()) {
                navigator->Close(true);
                front.Step(2);
                front.Idle();
            }
            navigator->OpenPopup("PopupPause");
            front.Step(1); // the open begins at the end of this frame
            animating = true;
            state.ResumeTiming();
        }
        state.SetIterationTime(front.TimedStep());
        animating = navigator->IsBusy();
    }
}
BENCHMARK(BM_PopupShowAnimation)
    ->Args({540, 960})
    ->Args({1080, 2340})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
