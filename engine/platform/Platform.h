#pragma once

#include "engine/input/KeyCode.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/SystemIntents.h"
#include "engine/platform/Toasts.h"
#include "engine/platform/UrlOpener.h"

#include <memory>

namespace eng {

class Engine;

struct PlatformOptions {
    /// Headless runs open nothing outside the process: addresses are only recorded and the network reads
    /// as a local network (unless offline), so a run is the same on every machine.
    bool headless = true;
    /// Report the network as not reachable (the --offline flag; BG_OFFLINE=1 in the environment does too).
    bool offline = false;
    /// SIGINT and SIGTERM end the run through the quit hooks.
    bool installSignalHandlers = true;
    /// A debug key that switches the offline override (KeyCode::None for none).
    KeyCode offlineToggleKey = KeyCode::F8;
};

/// Installs the services for the run (desktop ones, or headless stand-ins) and adds to FramePhase::Input
/// the signal poll and the offline debug key.
void InitPlatform(Engine& engine, const PlatformOptions& options);

/// The registry of platform services. Each is an interface; InitPlatform installs desktop implementations,
/// tests swap in recording fakes with the setters. Before InitPlatform every service is a recording fake,
/// so nothing outside the process happens by accident.
class Platform {
public:
    static Haptics& haptics();
    static NetworkMonitor& network();
    static UrlOpener& urlOpener();
    static SystemIntents& systemIntents();
    static Toasts& toasts();
    static AppLifecycle& lifecycle();

    /// Null arguments put the recording fake back.
    static void SetHaptics(std::unique_ptr<Haptics> service);
    static void SetNetwork(std::unique_ptr<NetworkMonitor> service);
    static void SetUrlOpener(std::unique_ptr<UrlOpener> service);
    static void SetSystemIntents(std::unique_ptr<SystemIntents> service);
    static void SetToasts(std::unique_ptr<Toasts> service);

    /// The network as the game sees it: NotReachable while the offline override is on, else the monitor's.
    static NetworkReachability internetReachability();
    static void SetOfflineOverride(bool offline);
    static bool offlineOverride();

    /// Recording fakes everywhere, override off, a fresh lifecycle (tests).
    static void Reset();
};

} // namespace eng
