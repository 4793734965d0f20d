#pragma once

#include "engine/time/Task.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace Firebase {

/// A boxed value as the game hands defaults over and reads them back: nothing, a bool, a 64-bit float, a
/// 64-bit integer or a string.
using BoxedValue = std::variant<std::monostate, bool, double, std::int64_t, std::string>;

/// A value that cannot be read as the kind asked for ("abc" as a number).
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One remote value, kept as text as the service sends it; read it as the kind wanted.
class ConfigValue {
public:
    enum class Source { Static, Default, Remote };

    ConfigValue() = default;
    ConfigValue(std::string text, Source source) : text(std::move(text)), source(source) {}

    /// "true", "1", "yes", "on" (any case) and the empty text's opposites "false", "0", "no", "off", "";
    /// anything else throws FormatException.
    bool BooleanValue() const;
    double DoubleValue() const;
    std::int64_t LongValue() const;
    const std::string& StringValue() const { return text; }
    Source GetSource() const { return source; }

private:
    std::string text;
    Source source = Source::Static;
};

enum class FetchStatus : std::int32_t { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason : std::int32_t { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::Success;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
    std::chrono::system_clock::time_point FetchTime{};
    std::chrono::system_clock::time_point ThrottledEndTime{};
};

/// The desktop stand-in of the remote-configuration service.
///
/// The server is the file "remote-config-server.json" in the services folder of the data folder (or a
/// script a test sets), read at each fetch:
///
///     { "fetch": "success",            // or "failure", "throttled", "pending", "cancelled"
///       "delaySeconds": 0.2,           // real time before the fetch finishes (on the stand-in's thread)
///       "throttledSeconds": 3600,      // how long a "throttled" answer holds
///       "activate": true,              // false: activating the fetched values fails
///       "values": { "inter_ad_on_off": false, "inter_ad_capping_time": 30, "OPEN_AD_UNIT_ID": "..." } }
///
/// No file (or the offline switch) answers as a network error: the fetch task fails and the last status
/// becomes Failure / Error. "success" keeps the values as fetched until ActivateAsync makes them active;
/// "cancelled" cancels the task and leaves Info as it was; "failure" and "throttled" fail the task and set
/// Info; "pending" completes the task while Info says Pending (a fetch still under way). The fetch
/// finishes on the stand-in's thread; continuations come back on the main thread (eng::Task).
class FirebaseRemoteConfig {
public:
    static FirebaseRemoteConfig& DefaultInstance();

    eng::Task<> SetDefaultsAsync(const std::map<std::string, BoxedValue>& defaults);
    eng::Task<> FetchAsync(std::chrono::seconds cacheExpiration);
    /// Makes the fetched values the active ones; the result says whether anything changed.
    eng::Task<bool> ActivateAsync();
    ConfigInfo Info() const;
    /// The active remote value of the key, else its default, else an empty static value.
    ConfigValue GetValue(const std::string& key) const;

    /// The server answer a test sets in place of the file; nullopt goes back to the file.
    struct Script {
        std::string fetch = "success";
        double delaySeconds = 0.0;
        double throttledSeconds = 3600.0;
        /// False: ActivateAsync fails and the fetched values never become active.
        bool activate = true;
        /// Values as the server's JSON would hold them (a bool, a number or a string each).
        std::map<std::string, std::string> values;
    };
    void SetScript(std::optional<Script> script);
    /// Fetches started so far (tests).
    int FetchCount() const;
    /// Back to a service that knows nothing: no defaults, no values, no script, fresh Info (tests).
    void Reset();

private:
    std::optional<Script> CurrentScript() const;

    mutable std::mutex mutex;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> fetched;
    std::map<std::string, std::string> active;
    bool hasFetched = false;
    ConfigInfo info;
    std::optional<Script> script;
    int fetches = 0;
    bool activateFails = false;
};

} // namespace Firebase
