/*
 * Holds the process-wide set of platform services and picks their implementations for a run.
 * InitPlatform resets the registry to recording fakes, replaces some with desktop versions, then
 * adds an input-phase hook that polls for signals and watches the offline key. The accessors
 * return references into one shared state, so a reference lasts only until a setter replaces that
 * service or Reset replaces them all. The offline override sits in front of the network monitor
 * and leaves the monitor itself untouched.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/DesktopNetworkMonitor.h"
#include "engine/platform/DesktopSystemIntents.h"
#include "engine/platform/DesktopToasts.h"
#include "engine/platform/DesktopUrlOpener.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/platform/RecordingNetworkMonitor.h"
#include "engine/platform/RecordingSystemIntents.h"
#include "engine/platform/RecordingToasts.h"
#include "engine/platform/RecordingUrlOpener.h"

#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

struct PlatformState {
    std::unique_ptr<Haptics> haptics = std::make_unique<RecordingHaptics>();
    std::unique_ptr<NetworkMonitor> network = std::make_unique<RecordingNetworkMonitor>();
    std::unique_ptr<UrlOpener> urlOpener = std::make_unique<RecordingUrlOpener>();
    std::unique_ptr<SystemIntents> systemIntents = std::make_unique<RecordingSystemIntents>();
    std::unique_ptr<Toasts> toasts = std::make_unique<RecordingToasts>();
    std::unique_ptr<AppLifecycle> lifecycle = std::make_unique<AppLifecycle>();
    bool offline = false;
    // Counts InitPlatform calls, which lets a hook tell whether it belongs to the latest one.
    int generation = 0;
};

// The state is built on first use, so code that runs before InitPlatform, static initialisers
// included, finds working services.
PlatformState& S() {
    static PlatformState state;
    return state;
}

template <class T, class Fake> void Install(std::unique_ptr<T>& slot, std::unique_ptr<T> service) {
    slot = service ? std::move(service) : std::make_unique<Fake>();
}

// The match is exact: "TRUE" or "yes" does not count as offline.
bool EnvironmentSaysOffline() {
    const char* value = std::getenv("BG_OFFLINE");
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

} // namespace

void InitPlatform(Engine& engine, const PlatformOptions& options) {
    // Clears what an earlier run installed; otherwise a headless run after a windowed one would
    // keep the desktop services.
    Platform::Reset();
    PlatformState& s = S();
    if (!options.headless) {
        s.haptics = std::make_unique<DesktopHaptics>();
        s.network = std::make_unique<DesktopNetworkMonitor>();
        s.urlOpener = std::make_unique<DesktopUrlOpener>();
    }
    // Settings screens and toasts are log lines on a desktop, in a window or not.
    s.systemIntents = std::make_unique<DesktopSystemIntents>();
    s.toasts = std::make_unique<DesktopToasts>();
    if (options.offline || EnvironmentSaysOffline())
        Platform::SetOfflineOverride(true);
    if (options.installSignalHandlers)
        AppLifecycle::InstallSignalHandlers();

    // After two calls the hooks hold 1 and 2; the first finds 2 in the state and returns. If both
    // stayed active, one key press would switch the override twice and cancel itself out.
    int generation = ++s.generation;
    KeyCode toggle = options.offlineToggleKey;
    engine.AddHook(
        FramePhase::Input,
        [generation, toggle] {
            if (S().generation != generation)
                return;
            Platform::lifecycle().Poll();
            if (toggle != KeyCode::None && Input::GetKeyDown(toggle))
                Platform::SetOfflineOverride(!Platform::offlineOverride());
        },
        "platform");
}

Haptics& Platform::haptics() {
    return *S().haptics;
}
NetworkMonitor& Platform::network() {
    return *S().network;
}
UrlOpener& Platform::urlOpener() {
    return *S().urlOpener;
}
SystemIntents& Platform::systemIntents() {
    return *S().systemIntents;
}
Toasts& Platform::toasts() {
    return *S().toasts;
}
AppLifecycle& Platform::lifecycle() {
    return *S().lifecycle;
}

void Platform::SetHaptics(std::unique_ptr<Haptics> service) {
    Install<Haptics, RecordingHaptics>(S().haptics, std::move(service));
}
void Platform::SetNetwork(std::unique_ptr<NetworkMonitor> service) {
    Install<NetworkMonitor, RecordingNetworkMonitor>(S().network, std::move(service));
}
void Platform::SetUrlOpener(std::unique_ptr<UrlOpener> service) {
    Install<UrlOpener, RecordingUrlOpener>(S().urlOpener, std::move(service));
}
void Platform::SetSystemIntents(std::unique_ptr<SystemIntents> service) {
    Install<SystemIntents, RecordingSystemIntents>(S().systemIntents, std::move(service));
}
void Platform::SetToasts(std::unique_ptr<Toasts> service) {
    Install<Toasts, RecordingToasts>(S().toasts, std::move(service));
}

NetworkReachability Platform::internetReachability() {
    PlatformState& s = S();
    // While the override is on, the monitor is not asked at all.
    return s.offline ? NetworkReachability::NotReachable : s.network->Reachability();
}

void Platform::SetOfflineOverride(bool offline) {
    PlatformState& s = S();
    if (s.offline == offline)
        return;
    s.offline = offline;
    Log::Info(offline ? "Network: offline override on (the game sees no network)"
                      : "Network: offline override off");
}

bool Platform::offlineOverride() {
    return S().offline;
}

void Platform::Reset() {
    PlatformState& s = S();
    // The counter must survive the reset. If it fell back to 0, the next InitPlatform would hand
    // out 1 again, and an old hook holding 1 would come alive beside the new one.
    int generation = s.generation;
    s = PlatformState{};
    s.generation = generation;
}

} // namespace eng
