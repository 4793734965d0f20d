#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <string>

/// Names of the level and currency events.
struct AnalyticsEvent {
    static constexpr const char* LEVEL_START = "level_start";
    static constexpr const char* LEVEL_COMPLETE = "level_complete";
    static constexpr const char* LEVEL_FAIL = "level_fail";
    static constexpr const char* EARN_VIRTUAL_CURRENCY = "earn_virtual_currency";
    static constexpr const char* SPEND_VIRTUAL_CURRENCY = "spend_virtual_currency";
};

/// The analytics front: named events with string parameters, and the user properties "level",
/// "retent_type" and "days_played" once the services are ready. Every operation but LogInterDisplayed
/// catches an error of the analytics service, logs it and returns, so the game never sees one. Lives on the
/// "Services" object.
///
/// Events that the game sends straight to the service (the level index, the end of a level, the shop's
/// balloon use, the gift popup's buttons) go through AnalyticsManager::SendDirect.
class AnalyticsManager : public eng::Component {
public:
    AnalyticsManager();

    static AnalyticsManager* Instance();

    void LogLevelStartNoParamEvent();
    void LogLevelStartEvent(const std::string& level);
    void LogLevelCompleteNoParamEvent();
    void LogLevelCompleteEvent(const std::string& level);
    void LogLevelFailNoParamEvent();
    void LogLevelFailEvent(const std::string& level, const std::string& failCount);
    void LogEarnVirtualCurrencyEvent(const std::string& virtualCurrencyName, const std::string& value,
                                     const std::string& source);
    void LogSpendVirtualCurrencyEvent(const std::string& virtualCurrencyName, const std::string& value,
                                      const std::string& item_name);
    /// An advertisement funnel event: "placement" and "error" when the placement is not empty, one empty
    /// "placement" when both are empty, no parameter for an empty placement with an error; an absent
    /// placement (or an empty one with an absent error) is logged as an error and sends nothing.
    void LogAdsEvent(const std::string& eventName, const std::optional<std::string>& placement,
                     const std::optional<std::string>& error);
    /// "check_point" followed directly by the checkpoint's text.
    void LogEventCheckPoint(const std::string& checkPoint);
    void LogEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue);
    /// Reports the displayed interstitial whose number (the profile's interstitial counter) is one of the
    /// report points: "ad_inter_displayed_" + n, then the attribution event "af_inter_displayed_" + n. Not
    /// wrapped: a service error reaches the caller.
    void LogInterDisplayed();
    /// Logs "SetUserproperties:" + name + "-" + value, then sets the user property.
    void SetUserproperties(const std::string& nameP, const std::string& valP);

    /// An event sent straight to the analytics service, without the front's wrapping (the events the
    /// catalogue marks "direct").
    static void SendDirect(const std::string& eventName);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Sets the three user properties from the stored play dates and level (run by OnInitDone).
    void SetUserPropertiesOnReady();
};
