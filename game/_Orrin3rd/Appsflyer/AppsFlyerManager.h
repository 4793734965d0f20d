#pragma once

#include "engine/core/Component.h"
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"

#include <string>

/// Starts the attribution client when the advertisement facade says the mediation service is up, and
/// receives its conversion callbacks (which only write the service's own log lines). Lives on the
/// "Services" object; its keys come from content/settings/services.json.
class AppsFlyerManager : public eng::Component, public IAppsFlyerConversionData {
public:
    AppsFlyerManager();

    static AppsFlyerManager* Instance();

    /// The attribution developer key (from the services settings; empty when none is set).
    std::string devKey;
    /// The attribution application id (from the services settings); nothing reads it.
    std::string appID;

    /// Initialises and starts the attribution client with the developer key and the installed package's
    /// identifier; run each time the mediation service reports that it is initialised.
    void Init();

    // Called by the attribution service on its own thread.
    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;

    void Awake() override;
    void OnDestroy() override;
};
