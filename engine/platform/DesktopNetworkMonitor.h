#pragma once

#include "engine/platform/NetworkReachability.h"

#include <chrono>

struct ifaddrs;

namespace eng {

/// Reachable when some network interface is up, is not the loopback and has a usable address. Interfaces
/// named like mobile modems (wwan*, ppp*, rmnet*) count as the carrier's network. The reading is kept for
/// a second, since the game asks every frame.
class DesktopNetworkMonitor : public NetworkMonitor {
public:
    NetworkReachability Reachability() override;

    /// Reads the interfaces now, without the cache.
    static NetworkReachability ReadInterfaces();
    /// The reading for a list of interfaces as getifaddrs gives it.
    static NetworkReachability Classify(const ifaddrs* list);

private:
    NetworkReachability cached = NetworkReachability::NotReachable;
    std::chrono::steady_clock::time_point readAt{};
    bool hasReading = false;
};

} // namespace eng
