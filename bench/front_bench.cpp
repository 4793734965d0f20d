// The front of the game, headless on the software renderer: process start to the first drawn frame of the
// loading overlay, the home screen's frame while its level pages scroll, and a popup's show animation (scale
// and fade), at 540 x 960 and 1080 x 2340.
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
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
        for (int i = 0; i < 600 && (Loading::IsShowing() || !eng::Navigator::Instance() ||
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

void BM_ProcessStartToFirstOverlayFrame(benchmark::State& state) {
    const fs::path exe = Executable();
    const fs::path data = fs::temp_directory_path() / ("bg-front-start-" + std::to_string(::getpid()));
    const fs::path shot = data.string() + ".png";
    // The overlay is made when the home screen opens at the end of frame 1 and first drawn in frame 2.
    const std::string command = "'" + exe.string() + "' --headless --frames 2 --screenshot '" + shot.string() +
                                "' --at 2 --data-dir '" + data.string() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove_all(data);
        const auto t0 = Clock::now();
        const int status = std::system(command.c_str());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (status != 0)
            state.SkipWithError("balloon-guard failed");
    }
    fs::remove_all(data);
    fs::remove(shot);
}
BENCHMARK(BM_ProcessStartToFirstOverlayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
BENCHMARK(BM_HomePageScroll)->Args({540, 960})->Args({1080, 2340})->UseManualTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_PopupShowAnimation)->Args({540, 960})->Args({1080, 2340})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
