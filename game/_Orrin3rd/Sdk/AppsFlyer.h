#pragma once

#include <map>
#include <string>
#include <vector>

/// What the attribution service calls back with its conversion data. The service calls it on a thread of
/// its own; an implementation touches no game state there.
class IAppsFlyerConversionData {
public:
    virtual ~IAppsFlyerConversionData() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

/// The desktop stand-in of the attribution service.
///
/// sendEvent writes one line to "attribution.jsonl" in the services folder ({"time", "name", "parameters",
/// "started"}) and posts "attribution_event" to the headless event log. After startSDK the conversion data
/// arrives on the stand-ins' thread, as the real service delivers it; the script decides what arrives. The
/// developer key is kept only to be handed to the service: it is never logged nor written to a file.
class AppsFlyer {
public:
    static void initSDK(const std::string& devKey, const std::string& appId, IAppsFlyerConversionData* listener);
    static void startSDK();
    static void sendEvent(const std::string& eventName, const std::map<std::string, std::string>& eventValues);
    /// The revenue module: one paid impression (written to "attribution.jsonl" as "ad_revenue").
    static void logAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                             double revenue, const std::string& currency,
                             const std::map<std::string, std::string>& additionalParameters);
    /// The service's own log line "AppsFlyer: <method>: <text>"; safe from any thread (the line is written
    /// on the main thread).
    static void AFLog(const std::string& methodName, const std::string& str);
    /// Reads a callback's JSON object text into a map of texts; an unreadable text gives an empty map.
    static std::map<std::string, std::string> CallbackStringToDictionary(const std::string& str);
    /// The service's id of this device: made once per data folder and kept in "attribution-id.txt" of the
    /// services folder (a fresh one each call while the stand-ins write no files).
    static std::string getAppsFlyerId();
    /// Forgets a listener that is going away; returns once no callback into it is running.
    static void RemoveListener(IAppsFlyerConversionData* listener);

    /// What the stand-in delivers after startSDK.
    struct Script {
        /// "success" (the default), "fail" or "none".
        std::string conversion = "success";
        std::string conversionData = R"({"af_status":"Organic","is_first_launch":"true"})";
        double delaySeconds = 0.1;
    };
    static void SetScript(const Script& script);

    /// What the game has done so far (tests).
    struct Calls {
        int inits = 0;
        int starts = 0;
        bool lastKeyEmpty = true;
        std::string lastAppId;
        std::vector<std::string> events;
        int revenueStarts = 0;
        /// "network currency revenue" per logAdRevenue.
        std::vector<std::string> revenues;
    };
    static Calls GetCalls();
    static void Reset();
};

/// The attribution service's advertisement-revenue module; its reports go through AppsFlyer::logAdRevenue.
class AppsFlyerAdRevenue {
public:
    static void start();
};
