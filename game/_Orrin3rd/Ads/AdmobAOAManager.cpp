/*
 * Keeps at most one app-open advertisement ready and replaces it after use. LoadAd drops the held
 * one, asks for another and stores the answer with an expiry time; IsReadyToShow checks that time,
 * and ShowAd depends on it. When the advertisement closes, its handler calls LoadAd again, which
 * keeps the cycle going. Callbacks reach the component through a handle and a request number, as
 * answers can come after it is destroyed or after a newer request.
 */
#include "game/_Orrin3rd/Ads/AdmobAOAManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "game/_Orrin3rd/Ads/AdsClock.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Ads/AdsRemote.h"

namespace {
eng::Handle<AdmobAOAManager> published;
}

AdmobAOAManager::AdmobAOAManager() {
    // The first live instance is the one I() returns; a later one does not replace it. OnDestroy
    // clears the handle just for that instance, so destroying a duplicate leaves I() working.
    if (!published)
        published = this;
}

AdmobAOAManager* AdmobAOAManager::I() {
    return published.Get();
}

void AdmobAOAManager::OnDestroy() {
    DestroyAd();
    if (published.Get() == this)
        published = nullptr;
}

std::string AdmobAOAManager::GetID() const {
    if (isTestAds)
        return idTest;
    // A missing unit becomes an empty string, which LoadAd treats as a reason not to request.
    return AdsRemote::Unit(EnumRemoteVarible::OPEN_AD_UNIT_ID, "desktop-app-open").value_or("");
}

void AdmobAOAManager::DestroyAd() {
    if (!_appOpenAd)
        return;
    eng::Log::Info("Destroying app open ad.");
    _appOpenAd->Destroy();
    _appOpenAd = nullptr;
}

void AdmobAOAManager::LoadAd() {
    // No request before the player's consent allows one.
    if (!GoogleUmp::CanRequestAds()) {
        eng::Log::Info("App open ad: not loaded, advertisement requests are not allowed yet");
        return;
    }
    const std::string unit = GetID();
    if (unit.empty()) {
        eng::Log::Warning("App open ad: no unit id; nothing is loaded");
        return;
    }
    // Comes after the consent and unit checks, so a refused call leaves the held advertisement in
    // place.
    DestroyAd();
    eng::Log::Info("Loading app open ad.");
    // Numbers the request. After two quick calls the numbers are 1 and 2: the answer carrying 1 no
    // longer matches requestSerial and is destroyed, the answer carrying 2 is stored.
    const long long mine = ++requestSerial;
    eng::Handle<AdmobAOAManager> self(this);
    GoogleMobileAds::Load("app_open", unit, [self, mine](GoogleMobileAds::AdPtr ad, const std::string& error) {
        AdmobAOAManager* me = self.Get();
        if (!me || mine != me->requestSerial) {
            // A later request replaced this one: only its advertisement is kept.
            if (ad)
                ad->Destroy();
            return;
        }
        // A failed load is logged and not retried here; the slot stays empty until the next
        // LoadAd.
        if (!error.empty()) {
            eng::Log::Error("App open ad failed to load an ad with error : " + error);
            return;
        }
        if (!ad) {
            eng::Log::Error("Unexpected error: App open ad load event fired with  null ad and null error.");
            return;
        }
        eng::Log::Info("App open ad loaded with response : " + ad->GetResponseInfo());
        me->DestroyAd();
        me->_appOpenAd = ad;
        // Uses the steady clock, so changing the device's time neither extends nor shortens the
        // four hours. An advertisement loaded at hour 1 stops being ready at hour 5.
        me->_expireTime = AdsClock::Steady() + TIMEOUT;
        ad->OnAdPaid = [](long long micros, const std::string& currency) {
            eng::Log::Info("App open ad paid " + std::to_string(micros) + " " + currency + ".");
        };
        ad->OnAdImpressionRecorded = [] { eng::Log::Info("App open ad recorded an impression."); };
        ad->OnAdClicked = [] { eng::Log::Info("App open ad was clicked."); };
        ad->OnAdFullScreenContentOpened = [] { eng::Log::Info("App open ad full screen content opened."); };
        ad->OnAdFullScreenContentFailed = [](const std::string& e) {
            eng::Log::Error("App open ad failed to open full screen content with error : " + e);
        };
        // Stamps the closing time on AdsManager in UTC before the next load starts; the stamp is
        // made even if this component is gone.
        ad->OnAdFullScreenContentClosed = [self] {
            eng::Log::Info("App open ad full screen content closed.");
            if (AdsManager* ads = AdsManager::Instance())
                ads->TimeCloseAOA = AdsClock::Utc();
            if (AdmobAOAManager* m = self.Get())
                m->LoadAd();
        };
    });
}

bool AdmobAOAManager::IsReadyToShow() const {
    return _appOpenAd && _appOpenAd->CanShowAd() && AdsClock::Steady() < _expireTime;
}

// Without a ready advertisement this just logs; it starts no load, so the caller must have called
// LoadAd earlier.
void AdmobAOAManager::ShowAd() {
    if (!IsReadyToShow()) {
        eng::Log::Error("App open ad is not ready yet.");
        return;
    }
    eng::Log::Info("Showing app open ad.");
    _appOpenAd->Show();
}

void AdmobAOAManager::LogResponseInfo() const {
    if (_appOpenAd)
        eng::Log::Info(_appOpenAd->GetResponseInfo());
}

namespace {
const bool registered = eng::RegisterComponent<AdmobAOAManager>("AdmobAOAManager")
                            .Field("isTestAds", &AdmobAOAManager::isTestAds)
                            .Field("idTest", &AdmobAOAManager::idTest)
                            .Done();
}
