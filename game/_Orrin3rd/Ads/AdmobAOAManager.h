#pragma once

#include "engine/core/Component.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include <chrono>
#include <optional>
#include <string>

/// The Google app-open advertisement: loads, keeps and shows one, for at most four hours (steady clock).
/// Only the latest load request keeps what it receives; an advertisement it replaces is destroyed.
class AdmobAOAManager : public eng::Component {
public:
    AdmobAOAManager();
    static AdmobAOAManager* I();

    bool isTestAds = false;
    std::string idTest;
    static constexpr std::chrono::hours TIMEOUT{4};

    void LoadAd();
    void ShowAd();
    bool IsReadyToShow() const;
    void DestroyAd();
    std::string GetID() const;
    void LogResponseInfo() const;

    void OnDestroy() override;

private:
    GoogleMobileAds::AdPtr _appOpenAd;
    std::chrono::steady_clock::time_point _expireTime{};
    long long requestSerial = 0;
};
