/*
 * Passes the keys from the services settings to the attribution client and logs what its callbacks
 * report. Awake has to run before Init, which hands over the key read there and registers this
 * object as the listener. The callbacks arrive on the service's thread and touch no member.
 */
#include "game/_Orrin3rd/Appsflyer/AppsFlyerManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "game/_Orrin3rd/ServicesSettings.h"

namespace {
eng::Handle<AppsFlyerManager> published;
} // namespace

AppsFlyerManager::AppsFlyerManager() {
    // The newest instance takes over the handle; Awake fills it only when it has become empty.
    published = this;
}

AppsFlyerManager* AppsFlyerManager::Instance() {
    return published.Get();
}

void AppsFlyerManager::Awake() {
    if (!published)
        published = this;
    const ServicesSettings& settings = ServicesSettings::Get();
    devKey = settings.attributionDevKey;
    appID = settings.attributionAppId;
}

void AppsFlyerManager::OnDestroy() {
    // The client was given a bare pointer to this object in Init, so it has to be dropped before
    // the object goes.
    AppsFlyer::RemoveListener(this);
    if (published.Get() == this)
        published = nullptr;
}

void AppsFlyerManager::Init() {
    AppsFlyer::initSDK(devKey, ServicesSettings::Get().applicationIdentifier, this);
    AppsFlyer::startSDK();
}

void AppsFlyerManager::onConversionDataSuccess(const std::string& conversionData) {
    AppsFlyer::AFLog("onConversionDataSuccess", conversionData);
    (void)AppsFlyer::CallbackStringToDictionary(conversionData);
}

void AppsFlyerManager::onConversionDataFail(const std::string& error) {
    AppsFlyer::AFLog("onConversionDataFail", error);
}

void AppsFlyerManager::onAppOpenAttribution(const std::string& attributionData) {
    AppsFlyer::AFLog("onAppOpenAttribution", attributionData);
    (void)AppsFlyer::CallbackStringToDictionary(attributionData);
}

void AppsFlyerManager::onAppOpenAttributionFailure(const std::string& error) {
    AppsFlyer::AFLog("onAppOpenAttributionFailure", error);
}

namespace {
// The keys are not fields: they come from the settings file, never from a template.
const bool registered = eng::RegisterComponent<AppsFlyerManager>("AppsFlyerManager").Done();
} // namespace
