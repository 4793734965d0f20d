#pragma once

#include "engine/platform/NetworkReachability.h"

namespace eng {

/// Test stand-in: reports what the test sets and counts the readings.
class RecordingNetworkMonitor : public NetworkMonitor {
public:
    explicit RecordingNetworkMonitor(
        NetworkReachability initial = NetworkReachability::ReachableViaLocalAreaNetwork)
        : value(initial) {}
    NetworkReachability Reachability() override {
        ++readings;
        return value;
    }

    NetworkReachability value;
    int readings = 0;
};

} // namespace eng
