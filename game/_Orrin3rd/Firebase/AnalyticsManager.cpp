/*
 * Turns game events into analytics events with string parameters and sets three user properties
 * when the services report ready. The named log methods go through Send and then Wrapped, so an
 * exception from the service ends in the log; LogInterDisplayed and SendDirect call the service
 * without that net. Awake stores the moment of the first launch, OnEnable subscribes to
 * FirebaseManager::OnInitDone, and the raise of that event runs SetUserPropertiesOnReady, which
 * compares the stored dates with today. Instance reads a handle at file scope that the
 * constructor, Awake and OnDestroy keep up to date.
 */
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"
#include "engine/storage/KeyValueStore.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <vector>

namespace {

eng::Handle<AnalyticsManager> published;

using Params = std::vector<Firebase::Parameter>;

// The front's wrapping: an error of the analytics service is logged, nothing is sent, the caller goes on.
template <class F> void Wrapped(F&& send) {
    try {
        send();
    } catch (const std::exception& e) {
        eng::Log::Error(e.what());
    } catch (...) {
        // A thrown object that is not a std::exception has no message to read, so a fixed text is
        // logged instead.
        eng::Log::Error("AnalyticsManager: the analytics service failed");
    }
}

void Send(const std::string& name, const Params& params = {}) {
    Wrapped([&] {
        // Calls that leave out the parameters, such as Send("level_start"), arrive with the empty
        // default list and use the overload that takes the name alone.
        if (params.empty())
            Firebase::FirebaseAnalytics::LogEvent(name);
        else
            Firebase::FirebaseAnalytics::LogEvent(name, params);
    });
}

} // namespace

AnalyticsManager::AnalyticsManager() {
    published = this;
}

AnalyticsManager* AnalyticsManager::Instance() {
    return published.Get();
}

void AnalyticsManager::Awake() {
    // The constructor has normally published this object already; this fills the handle again only
    // if it is empty by now, and leaves another live instance in place.
    if (!published)
        published = this;
    // The moment of the first launch, kept for the retention property.
    auto& store = eng::KeyValueStore::Default();
    // Written once and then left alone: overwriting it on a later launch would restart the
    // retention count at 0.
    if (!store.HasKey("firstTimePlay"))
        store.SetDateTime("firstTimePlay", eng::WallClock::Now());
}

void AnalyticsManager::OnDestroy() {
    // Clears the handle only when it points at this object, so destroying an older instance does
    // not unpublish a newer one.
    if (published.Get() == this)
        published = nullptr;
}

void AnalyticsManager::OnEnable() {
    FirebaseManager::OnInitDone.Add(Event<>::Handler::Bind<&AnalyticsManager::SetUserPropertiesOnReady>(this));
}

void AnalyticsManager::OnDisable() {
    // The handler must name the same method and object as in OnEnable to match it. The event is
    // static and outlives the component, so a handler left behind would keep pointing at a
    // destroyed object.
    FirebaseManager::OnInitDone.Remove(Event<>::Handler::Bind<&AnalyticsManager::SetUserPropertiesOnReady>(this));
}

void AnalyticsManager::LogLevelStartNoParamEvent() {
    Send(AnalyticsEvent::LEVEL_START);
}
void AnalyticsManager::LogLevelStartEvent(const std::string& level) {
    Send(AnalyticsEvent::LEVEL_START, {{"level", level}});
}
void AnalyticsManager::LogLevelCompleteNoParamEvent() {
    Send(AnalyticsEvent::LEVEL_COMPLETE);
}
void AnalyticsManager::LogLevelCompleteEvent(const std::string& level) {
    Send(AnalyticsEvent::LEVEL_COMPLETE, {{"level", level}});
}
void AnalyticsManager::LogLevelFailNoParamEvent() {
    Send(AnalyticsEvent::LEVEL_FAIL);
}
void AnalyticsManager::LogLevelFailEvent(const std::string& level, const std::string& failCount) {
    Send(AnalyticsEvent::LEVEL_FAIL, {{"level", level}, {"failcount", failCount}});
}
void AnalyticsManager::LogEarnVirtualCurrencyEvent(const std::string& virtualCurrencyName, const std::string& value,
                                                   const std::string& source) {
    Send(AnalyticsEvent::EARN_VIRTUAL_CURRENCY,
         {{"virtualCurrencyName", virtualCurrencyName}, {"value", value}, {"source", source}});
}
void AnalyticsManager::LogSpendVirtualCurrencyEvent(const std::string& virtualCurrencyName, const std::string& value,
                                                    const std::string& item_name) {
    Send(AnalyticsEvent::SPEND_VIRTUAL_CURRENCY,
         {{"virtualCurrencyName", virtualCurrencyName}, {"value", value}, {"item_name", item_name}});
}

void AnalyticsManager::LogAdsEvent(const std::string& eventName, const std::optional<std::string>& placement,
                                   const std::optional<std::string>& error) {
    // After this check the error is known to be present whenever the placement is empty, which is
    // why error can be dereferenced below. A placement "shop" with no error passes and sends
    // placement "shop" and error "". An empty placement with error "timeout" passes too, and sends
    // the bare event name.
    if (!placement || (placement->empty() && !error)) {
        eng::Log::Error("AnalyticsManager.LogAdsEvent(\"" + eventName + "\"): the " +
                        (placement ? "error" : "placement") + " is absent; nothing is sent");
        return;
    }
    if (!placement->empty())
        Send(eventName, {{"placement", *placement}, {"error", error.value_or("")}});
    else if (error->empty())
        Send(eventName, {{"placement", ""}});
    else
        Send(eventName);
}

void AnalyticsManager::LogEventCheckPoint(const std::string& checkPoint) {
    // No separator is added: checkpoint "3" is sent as "check_point3".
    Send("check_point" + checkPoint);
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    Send(eventName);
}

void AnalyticsManager::LogEvent(const std::string& eventName, const std::string& paramName,
                                const std::string& paramValue) {
    Send(eventName, {{paramName, paramValue}});
}

void AnalyticsManager::LogInterDisplayed() {
    const std::int32_t counter = UserInfo::Instance().GetInterAdsCounter();
    const auto& points = Constant::interDisplayPoint;
    // Counters that are not in the list return without sending anything. If the list holds 5, the
    // fifth count sends "ad_inter_displayed_5" and "af_inter_displayed_5", and a count of 6 sends
    // nothing.
    if (std::find(points.begin(), points.end(), counter) == points.end())
        return;
    const std::string n = std::to_string(counter);
    Firebase::FirebaseAnalytics::LogEvent("ad_inter_displayed_" + n);
    AppsFlyer::sendEvent("af_inter_displayed_" + n, {});
}

void AnalyticsManager::SetUserproperties(const std::string& nameP, const std::string& valP) {
    eng::Log::Info("SetUserproperties:" + nameP + "-" + valP);
    Wrapped([&] { Firebase::FirebaseAnalytics::SetUserProperty(nameP, valP); });
}

void AnalyticsManager::SendDirect(const std::string& eventName) {
    Firebase::FirebaseAnalytics::LogEvent(eventName);
}

// Runs when OnInitDone is raised, after Awake has stored the first launch time. Dates are compared
// in local time, while the elapsed time is measured between the two moments themselves.
void AnalyticsManager::SetUserPropertiesOnReady() {
    using eng::WallClock;
    auto& store = eng::KeyValueStore::Default();

    // The previous date has to be read before the next line overwrites it; in the other order the
    // stored date would be today's and the day count would never grow. With nothing stored, the
    // default is the current time, so a first launch counts as the same day.
    const auto last = store.GetDateTime("lastTimePlay", WallClock::Now());
    store.SetDateTime("lastTimePlay", WallClock::Now());
    const auto first = store.GetDateTime("firstTimePlay", WallClock::Now());
    std::int32_t days = 1;
    std::int32_t retent = 0;

    // Calendar dates, not days of the month: a launch a month later is another day.
    if (!WallClock::ToLocal(last).SameDate(WallClock::ToLocal(WallClock::Now()))) {
        // With no stored count, the first launch on a new date reads 1 and stores 2; the next new
        // date stores 3.
        const std::int32_t count = store.GetInt("days_played", 1);
        days = count + 1;
        store.SetInt("days_played", days);
    }
    const auto now = WallClock::Now();
    if (!WallClock::ToLocal(first).SameDate(WallClock::ToLocal(now))) {
        const float elapsedDays = static_cast<float>(std::chrono::duration<double>(now - first).count() / 86400.0);
        // Whole 24-hour periods are counted, not date changes. First launch at 23:00 and now 01:00
        // the next day gives 2 / 24 = 0.08, so 0; 71 hours gives 2.96, so 2.
        retent = static_cast<std::int32_t>(std::floor(elapsedDays));
    }
    // The stored value is raised by one, so a player with nothing stored is reported as level 1.
    const std::int32_t level = store.GetInt("high_level", 0) + 1;

    SetUserproperties("level", std::to_string(level));
    SetUserproperties("retent_type", std::to_string(retent));
    SetUserproperties("days_played", std::to_string(days));
}

namespace {
const bool registered = eng::RegisterComponent<AnalyticsManager>("AnalyticsManager").Done();
} // namespace
