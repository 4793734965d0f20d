/*
 * Records attribution calls in memory and as lines of a JSON file, and plays back a scripted
 * conversion answer to one registered listener. All calls share one state, whose script and
 * counters sit behind one mutex and whose listener sits behind another. Starting copies the script
 * and hands the delivery to the worker, which looks the listener up only when the delay is over. A
 * listener must therefore be removed before it is destroyed, while registering it after the start
 * but before the delivery still works.
 */
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"

#include "engine/core/Log.h"
#include "engine/time/MainThread.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>

namespace {

struct AttributionState {
    // Guards the fields below except the listener. It is not held while a listener is called, so a
    // callback may log events or read the counters.
    std::mutex mutex;
    // Held while a callback runs, so a listener that goes away waits for it to finish.
    std::recursive_mutex listenerMutex;
    // Not owned; null means that deliveries are dropped silently.
    IAppsFlyerConversionData* listener = nullptr;
    std::string devKey;
    bool started = false;
    AppsFlyer::Script script;
    AppsFlyer::Calls calls;
};

AttributionState& State() {
    static AttributionState state;
    return state;
}

// Runs the call with the listener lock held for its whole length. The lock is recursive, so a
// callback can remove its own listener on the same thread without blocking itself.
template <class F> void WithListener(F&& call) {
    auto& s = State();
    std::lock_guard hold(s.listenerMutex);
    if (s.listener)
        call(*s.listener);
}

} // namespace

void AppsFlyer::initSDK(const std::string& devKey, const std::string& appId, IAppsFlyerConversionData* listener) {
    auto& s = State();
    {
        // Waits for a running callback to end before swapping the listener. The lock is released
        // before the state mutex is taken, so the two are not nested here.
        std::lock_guard hold(s.listenerMutex);
        s.listener = listener;
    }
    std::lock_guard lock(s.mutex);
    s.devKey = devKey;
    ++s.calls.inits;
    s.calls.lastKeyEmpty = devKey.empty();
    s.calls.lastAppId = appId;
    eng::Log::Info("AppsFlyer: initSDK for \"" + appId + "\" (developer key " + (devKey.empty() ? "empty" : "set") + ")");
}

void AppsFlyer::startSDK() {
    auto& s = State();
    Script script;
    {
        std::lock_guard lock(s.mutex);
        ++s.calls.starts;
        s.started = true;
        // The delivery works on this copy, so a script set later changes only later starts.
        script = s.script;
    }
    eng::Log::Info("AppsFlyer: startSDK");
    // The start has been counted by now, so events sent afterwards are still marked as started.
    if (script.conversion == "none")
        return;
    Sdk::Worker::After(script.delaySeconds, [script] {
        WithListener([&](IAppsFlyerConversionData& l) {
            // Any text other than "fail" (and "none", handled above) is delivered as a success.
            if (script.conversion == "fail")
                l.onConversionDataFail("the attribution service could not be reached");
            else
                l.onConversionDataSuccess(script.conversionData);
        });
    });
}

void AppsFlyer::logAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                             double revenue, const std::string& currency,
                             const std::map<std::string, std::string>& additionalParameters) {
    {
        std::lock_guard lock(State().mutex);
        // A revenue of 0.0125 in USD from network "net" is kept as "net USD 0.0125".
        State().calls.revenues.push_back(monetizationNetwork + " " + currency + " " + Sdk::Json(revenue).dump());
    }
    Sdk::Json values = Sdk::Json::object();
    for (const auto& [k, v] : additionalParameters)
        values[k] = v;
    Sdk::AppendJsonLine("attribution.jsonl", {{"time", Sdk::NowText()},
                                              {"name", "ad_revenue"},
                                              {"monetizationNetwork", monetizationNetwork},
                                              {"mediationNetwork", mediationNetwork},
                                              {"revenue", revenue},
                                              {"currency", currency},
                                              {"parameters", values}});
    RunEvents::Post("attribution_event", {{"name", "ad_revenue"}});
}

void AppsFlyer::sendEvent(const std::string& eventName, const std::map<std::string, std::string>& eventValues) {
    bool started;
    {
        std::lock_guard lock(State().mutex);
        State().calls.events.push_back(eventName);
        // Read under the lock but used after it, so file writing does not hold up other threads.
        // An event sent before the start is still written, with "started" false.
        started = State().started;
    }
    Sdk::Json values = Sdk::Json::object();
    for (const auto& [k, v] : eventValues)
        values[k] = v;
    Sdk::AppendJsonLine("attribution.jsonl",
                        {{"time", Sdk::NowText()}, {"name", eventName}, {"parameters", values}, {"started", started}});
    RunEvents::Post("attribution_event", {{"name", eventName}});
}

void AppsFlyer::AFLog(const std::string& methodName, const std::string& str) {
    std::string line = "AppsFlyer: " + methodName + ": " + str;
    // A line from another thread is queued, so it can appear after main-thread lines that were
    // logged later.
    if (eng::MainThread::IsMainThread())
        eng::Log::Info(line);
    else
        eng::MainThread::Post([line = std::move(line)] { eng::Log::Info(line); });
}

std::map<std::string, std::string> AppsFlyer::CallbackStringToDictionary(const std::string& str) {
    std::map<std::string, std::string> out;
    try {
        const auto j = Sdk::Json::parse(str);
        // String values are copied without quotes and others keep their JSON text: {"a":"x","b":2}
        // gives a = x and b = 2. Valid JSON that is not an object gives an empty map.
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it)
                out[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    } catch (const std::exception&) {
        // An error partway through the loop must not leave a half-filled map.
        out.clear();
    }
    return out;
}

std::string AppsFlyer::getAppsFlyerId() {
    // Covers both the read and the write, so two threads asking for the first time cannot each
    // create an id.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string fileName = "attribution-id.txt";
    if (Sdk::FilesEnabled()) {
        std::ifstream in(Sdk::ServicesFolder() / fileName);
        std::string id;
        if (std::getline(in, id) && !id.empty())
            return id;
    }
    std::random_device device;
    // Three groups of eight hex digits and two dashes take 26 characters plus the terminator,
    // which fits.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%08x-%08x", device(), device(), device());
    std::string id = std::string("desktop-") + text;
    if (Sdk::FilesEnabled())
        std::ofstream(Sdk::ServicesFolder() / fileName) << id << '\n';
    return id;
}

void AppsFlyer::RemoveListener(IAppsFlyerConversionData* listener) {
    auto& s = State();
    std::lock_guard hold(s.listenerMutex);
    // The comparison keeps an old listener that leaves late from unhooking the one that replaced
    // it.
    if (s.listener == listener)
        s.listener = nullptr;
}

void AppsFlyer::SetScript(const Script& script) {
    std::lock_guard lock(State().mutex);
    State().script = script;
}

AppsFlyer::Calls AppsFlyer::GetCalls() {
    std::lock_guard lock(State().mutex);
    return State().calls;
}

void AppsFlyerAdRevenue::start() {
    std::lock_guard lock(State().mutex);
    ++State().calls.revenueStarts;
}

void AppsFlyer::Reset() {
    // Cleared first, because delayed deliveries belong to the run being forgotten.
    Sdk::Worker::Clear();
    auto& s = State();
    {
        std::lock_guard hold(s.listenerMutex);
        s.listener = nullptr;
    }
    std::lock_guard lock(s.mutex);
    s.devKey.clear();
    s.started = false;
    s.script = {};
    s.calls = {};
}
