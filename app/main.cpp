// balloon-guard: the game's one executable. Windowed by default; --headless runs frames at a fixed delta.

#include "app/AppOptions.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/storage/DataFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
    stopSignal = 1;
}

int RunHeadless(eng::Engine& engine, const AppOptions& options) {
    engine.world().LoadScene("");
    long long frame = 0;
    while (!stopSignal && !engine.QuitRequested() && (!options.frames || frame < *options.frames)) {
        engine.Step(eng::Time::FixedHeadlessDelta());
        ++frame;
    }
    engine.Quit();
    eng::Log::Info("Headless run ended after " + std::to_string(frame) + " frames");
    return 0;
}

int RunWindowed(eng::Engine&, const AppOptions&) {
    std::fprintf(stderr, "balloon-guard: this build has no window yet; run it with --headless\n");
    return 1;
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
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    const std::uint64_t seed =
        options.seed
            ? *options.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    eng::Random::InitState(seed);
    eng::Log::Info("Random seed " + std::to_string(seed));
    eng::DataFolder::SetOverride(options.dataDir);

    eng::Engine engine;
    engine.headless = options.headless;
    eng::Assets::Init(eng::Assets::ResolveContentDir(options.contentDir));
    eng::Assets::AttachTo(engine);

    // Read already so scripts can pass them; they take effect once rendering, input and the game are wired.
    for (auto [given, flag] : {std::pair{!options.screenshotFile.empty(), "--screenshot"},
                               {!options.inputFile.empty(), "--input"},
                               {!options.levelId.empty(), "--level"},
                               {options.autoplay, "--autoplay"}})
        if (given)
            eng::Log::Warning(std::string(flag) + " has no effect in this build yet");

    return options.headless ? RunHeadless(engine, options) : RunWindowed(engine, options);
}
