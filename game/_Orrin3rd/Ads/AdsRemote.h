#pragma once

#include "engine/core/Log.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"

#include <exception>
#include <functional>

#include <optional>
#include <string>

/// Remote values as the advertisement code reads them: the key table's default while the service object is
/// missing (tests without services read the documented defaults).
namespace AdsRemote {
inline bool Bool(EnumRemoteVarible key, bool fallback) {
    RemoteConfigControl* rc = RemoteConfigControl::Instance();
    return rc ? rc->GetBool(key, fallback) : fallback;
}
inline long long Long(EnumRemoteVarible key, long long fallback) {
    RemoteConfigControl* rc = RemoteConfigControl::Instance();
    return rc ? rc->GetLong(key, fallback) : fallback;
}
/// A unit id; nothing when the remote value is null or empty (the load is then skipped).
inline std::optional<std::string> Unit(EnumRemoteVarible key, const char* fallback) {
    RemoteConfigControl* rc = RemoteConfigControl::Instance();
    std::optional<std::string> v = rc ? rc->GetString(key, std::string(fallback)) : std::string(fallback);
    if (v && v->empty())
        return std::nullopt;
    return v;
}
} // namespace AdsRemote

namespace AdsRemote {
/// Runs a continuation or reward from a screen; what it throws is logged and goes no further, so the
/// advertisement bookkeeping around it always completes.
inline void RunSafely(const std::function<void()>& fn, const std::string& what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        eng::Log::Exception(e.what(), what);
    } catch (...) {
        eng::Log::Exception("unknown exception", what);
    }
}
} // namespace AdsRemote
