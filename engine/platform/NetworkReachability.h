#pragma once

namespace eng {

/// How the device reaches the internet, as the game tests it.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

inline const char* ToString(NetworkReachability r) {
    switch (r) {
    case NetworkReachability::NotReachable:
        return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
        return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
        return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

/// Where the reachability reading comes from.
class NetworkMonitor {
public:
    virtual ~NetworkMonitor() = default;
    /// Cheap enough to ask every frame.
    virtual NetworkReachability Reachability() = 0;
};

} // namespace eng
