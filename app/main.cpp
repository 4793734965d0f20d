// balloon-guard: the game's one executable. Windowed by default; --headless runs frames at a fixed delta.

#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/SaveQueue.h"
#include "engine/time/TimeModule.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/UI/SceneManager.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Bootstrapper3rd.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"
#include "game/_Orrin3rd/Sdk/AndroidNotificationCenter.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

/// The scene the game starts from (content/scenes/Main.json).
constexpr const char* kFirstScene = "Main";
/// The sprite sheets the home screen draws first (the UI, the shop's balloon icons, the preview balloons).
constexpr const char* kStartSheets[] = {"SpriteUI", "BalloonIcons", "BalloonSprites"};

// Writes the --screenshot file once the frame it names has been drawn; a file that cannot be written ends
// the run as a failure.
void MaybeScreenshot(eng::Engine& engine, const AppOptions& options, long long frame) {
    if (options.screenshotFile.empty() || !options.screenshotFrame || *options.screenshotFrame != frame)
        return;
    if (eng::Renderer::SaveScreenshot(options.screenshotFile))
        eng::Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " +
                       options.screenshotFile);
    else
        engine.RequestExit(1, "--screenshot: cannot write '" + options.screenshotFile + "'");
}

// BG_STARTUP_MARK_FD=<descriptor>: the start-up benchmark's stopwatch. Once the first frame that began with a
// screen open has run (and, in a window, been drawn and presented), one line "first-frame <frame>" is
// written to that descriptor, which is then closed. Nothing happens without the variable.
class StartupMark {
public:
    StartupMark() {
        const char* value = std::getenv("BG_STARTUP_MARK_FD");
        if (!value || !*value)
            return;
        int parsed = -1;
        const char* end = value + std::strlen(value);
        if (auto [ptr, ec] = std::from_chars(value, end, parsed);
            ec == std::errc() && ptr == end && parsed > 2)
            fd = parsed;
        else
            eng::Log::Warning("BG_STARTUP_MARK_FD: '" + std::string(value) +
                              "' is not a descriptor above 2; ignored");
    }
    /// Call before a frame runs.
    void BeforeFrame() {
        const eng::Navigator* navigator = eng::Navigator::Instance();
        screenUp = fd >= 0 && navigator && !navigator->CurrentScreen().empty();
    }
    /// Call once the frame (`frame` counts from 1) is done.
    void AfterFrame(long long frame) {
        if (fd < 0 || !screenUp)
            return;
        const std::string line = "first-frame " + std::to_string(frame) + "\n";
        if (::write(fd, line.data(), line.size()) < 0)
            eng::Log::Warning(std::string("BG_STARTUP_MARK_FD: cannot write the mark (") +
                              std::strerror(errno) + ")");
        ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
    bool screenUp = false;
};

int RunHeadless(eng::Engine& engine, const AppOptions& options) {
    StartupMark mark;
    long long frame = 0;
    while (!engine.QuitRequested() && (!options.frames || frame < *options.frames)) {
        mark.BeforeFrame();
        engine.Step(eng::Time::FixedHeadlessDelta());
        ++frame;
        MaybeScreenshot(engine, options, frame);
        mark.AfterFrame(frame);
    }
    engine.Quit();
    eng::Log::Info("Headless run ended after " + std::to_string(frame) + " frames");
    return 0;
}

// The game logic runs on its fixed step (1/65 s), as headless; the window is drawn at the target frame rate.
// Each window frame runs as many fixed steps as the time since the last one holds and draws once, so a slow
// machine or a stall does not slow the game down against the wall clock (steps are capped after a stall, so
// it is not flung forward either), and the real clock, which the real-time waits use, stays true.
int RunWindowed(eng::Engine& engine, const AppOptions& options) {
    using Clock = std::chrono::steady_clock;
    StartupMark mark;
    eng::FrameLoop loop(engine, eng::Time::FixedHeadlessDelta());
    // The first frame runs one step at once.
    auto last = Clock::now() -
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(loop.Step()));
    auto next = Clock::now();
    long long frame = 0;
    bool shot = false;
    while (!engine.QuitRequested() && (!options.frames || frame < *options.frames)) {
        eng::PumpEvents();
        // The window may have been resized: touches map onto the game screen's current size.
        eng::Input::SetScreenSize(
            {static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height())});
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        int limit = options.frames ? static_cast<int>(std::min<long long>(*options.frames - frame, 1 << 30))
                                   : 1 << 30;
        mark.BeforeFrame();
        if (const int ran = loop.Frame(elapsed, limit); ran > 0) {
            frame += ran;
            mark.AfterFrame(frame);
        }
        // The frame --at names may fall inside a window frame of several steps: the picture is its last.
        if (!shot && options.screenshotFrame && *options.screenshotFrame <= frame) {
            shot = true;
            MaybeScreenshot(engine, options, *options.screenshotFrame);
        }
        const int rate = eng::Time::targetFrameRate() > 0 ? eng::Time::targetFrameRate() : 65;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > std::chrono::milliseconds(250))
            next = now; // far behind (a stall): the frame loop has dropped the game time already
    }
    engine.Quit();
    engine.world().Clear();
    eng::ShutdownUI();
    eng::ShutdownRender();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "balloon-guard: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(AppUsage().c_str(), stdout);
        return 0;
    }
    if (!options.logFile.empty() && !eng::Log::SetFile(options.logFile)) {
        std::fprintf(stderr, "balloon-guard: --log: cannot open '%s' for writing\n", options.logFile.c_str());
        return 2;
    }

    const std::uint64_t seed =
        options.seed
            ? *options.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::InitState(seed);
    eng::Log::Info("Random seed " + std::to_string(seed));
    eng::DataFolder::SetOverride(options.dataDir);
    // One game per data folder: held until the process ends.
    eng::DataFolderLock dataLock;
    if (std::string why; !dataLock.Acquire(eng::DataFolder::Path(), why)) {
        std::fprintf(stderr, "balloon-guard: %s\n", why.c_str());
        return 1;
    }

    eng::Engine engine;
    engine.headless = options.headless;
    const auto contentDir = eng::Assets::ResolveContentDir(options.contentDir);
    eng::Assets::Init(contentDir);
    eng::Assets::AttachTo(engine);
    eng::InitTime(engine);
    // Saves asked for during a frame are written once, at its end (and at pause and quit).
    eng::InitSaves(engine);
    eng::InitTween(engine);
    // Physics first among the content users: prefabs resolve layer names from its settings.
    eng::InitPhysics(engine, contentDir);
    eng::InitInput(engine, {.multiTouchEnabled = true, .scriptFile = options.inputFile});
    eng::InitPlatform(engine, {.headless = options.headless, .offline = options.offline});
    if (!eng::InitAudio(engine, {.headless = options.headless, .outputFile = options.audioOut}) &&
        !options.audioOut.empty()) {
        std::fprintf(stderr, "balloon-guard: --audio-out: cannot write '%s'\n", options.audioOut.c_str());
        return 1;
    }
    // The sheets the home screen draws in its first frame: in a window their pixels are made on other
    // cores while the window opens (held for the whole run, as the home screen holds them anyway).
    std::vector<std::shared_ptr<eng::SpriteSheet>> startSheets;
    if (!options.headless)
        for (const char* id : kStartSheets)
            if (auto sheet = eng::Assets::LoadSync<eng::SpriteSheet>(id); sheet && sheet->texture) {
                sheet->texture->MakePixelsAhead();
                startSheets.push_back(std::move(sheet));
            }
    // Headless runs draw only when a screenshot is asked for; cameras and layout still get a screen size.
    if (!options.headless || !options.screenshotFile.empty()) {
        eng::RenderOptions render;
        render.headless = options.headless;
        eng::InitRender(engine, render);
    }
    eng::Input::SetWindowMapping([](eng::Vec2 w) {
        auto* device = eng::RenderDevice::Current();
        return device ? device->WindowToScreen(w) : w;
    });
    eng::UIOptions ui;
    if (!options.safeArea.empty())
        eng::SafeArea::Parse(options.safeArea, ui.safeArea);
    eng::InitUI(engine, ui);
    // The service object comes before the first scene, so that scene's hooks can reach every service front.
    Sdk::SetFilesEnabled(true);
    Sdk::AttachToEngine(engine, options.headless);
    if (options.openedFromNotification)
        AndroidNotificationCenter::SetLaunchIntent(options.openedFromNotification);
    Bootstrapper3rd::Execute();
    // The first scene: the navigator (SceneManager), whose first-scene step starts the game and opens the
    // home screen; --level goes straight into that level instead.
    if (!options.levelId.empty())
        SceneManager::firstScreenOverride = std::string();
    // Advertisements: on in a window, off headless unless --ads asks (other tools keep their timing).
    AdsManager::runSwitch = options.ads.value_or(!options.headless);
    if (options.headless && *AdsManager::runSwitch) {
        // No player to press a close button headless: a panel closes when its countdown ends.
        AdNetworks::Settings settings = AdNetworks::Get();
        settings.max.autoClose = settings.google.autoClose = true;
        AdNetworks::SetSettings(settings);
    }
    GameRun run(options);
    engine.world().LoadScene(kFirstScene);
    run.Start(engine);

    const int status = options.headless ? RunHeadless(engine, options) : RunWindowed(engine, options);
    // Closes the sound output (the --audio-out file gets its final header).
    eng::AudioSystem::Shutdown();
    // A run that could not start or go on (no such level, unreadable settings or tables, a screenshot
    // that cannot be written) says why and fails.
    if (engine.ExitStatus() != 0) {
        std::fprintf(stderr, "balloon-guard: %s\n", engine.ExitReason().c_str());
        return engine.ExitStatus();
    }
    return status;
}
