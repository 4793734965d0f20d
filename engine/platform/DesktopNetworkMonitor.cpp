/*
 * Judges the machine's network from its interface list, without sending any traffic. Reachability
 * serves a cached reading and calls ReadInterfaces once that is a second old; ReadInterfaces gets
 * the list from the system, hands it to Classify and then frees it. Classify returns a plain value
 * and keeps no pointer into the list.
 */
#include "engine/platform/DesktopNetworkMonitor.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace eng {

namespace {

bool UsableAddress(const sockaddr* address) {
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        // The address is stored in network byte order, so the constants are converted before
        // comparing.
        return in->sin_addr.s_addr != htonl(INADDR_ANY) && in->sin_addr.s_addr != htonl(INADDR_LOOPBACK);
    }
    if (address->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // Every up interface gets a link-local address by itself; it says nothing about a network.
        return !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) &&
               !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr);
    }
    return false;
}

bool LooksLikeModem(std::string_view name) {
    // "wwan0" matches "wwan"; for a name shorter than the prefix, substr yields the whole name,
    // which cannot match.
    for (std::string_view prefix : {"wwan", "ppp", "rmnet", "wwp"})
        if (name.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

} // namespace

NetworkReachability DesktopNetworkMonitor::ReadInterfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Shared by the whole process, so a failure that persists is logged once rather than at
        // every reading.
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::Warning(std::string("Network: cannot list the network interfaces (") + std::strerror(errno) +
                         "); reporting not reachable");
        }
        return NetworkReachability::NotReachable;
    }
    NetworkReachability result = Classify(list);
    freeifaddrs(list);
    return result;
}

NetworkReachability DesktopNetworkMonitor::Classify(const ifaddrs* list) {
    NetworkReachability result = NetworkReachability::NotReachable;
    // With a usable wwan0 listed before a usable eth0, the modem sets a provisional result and
    // eth0 then returns the local network. With wwan0 alone, the modem's result stands.
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        if (!UsableAddress(i->ifa_addr))
            continue;
        if (i->ifa_name && LooksLikeModem(i->ifa_name)) {
            result = NetworkReachability::ReachableViaCarrierDataNetwork;
            continue;
        }
        // A local network wins over a modem, as a phone prefers Wi-Fi.
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return result;
}

NetworkReachability DesktopNetworkMonitor::Reachability() {
    auto now = std::chrono::steady_clock::now();
    // The flag forces the first reading whatever the clock shows, and a steady clock keeps changes
    // of the system time from stretching the second.
    if (!hasReading || now - readAt >= std::chrono::seconds(1)) {
        cached = ReadInterfaces();
        readAt = now;
        hasReading = true;
    }
    return cached;
}

} // namespace eng
