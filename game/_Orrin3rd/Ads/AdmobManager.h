#pragma once

#include "engine/core/Component.h"
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include <functional>
#include <memory>
#include <string>

/// The collapsible banner: one Google banner view, loaded hidden and shown on demand.
class AdmobBannerLoader {
public:
    bool isTestAds = false;
    std::string idTest;
    std::string _bannerAdUnitId;
    bool _isCollapsible = true;
    std::function<void()> OnLoadFail, OnLoadSuccess;

    void SetID(const std::string& id);
    void CreateBannerView();
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    bool IsLoaded() const { return loaded; }

private:
    std::shared_ptr<GoogleMobileAds::BannerView> _bannerView;
    bool loaded = false;
};

/// The Google side for everything but the app-open and native advertisements: the interstitial and
/// rewarded backfill and the collapsible banner. Starts only after consent (GoogleMobileAdsController).
class AdmobManager : public eng::Component {
public:
    AdmobManager();
    static AdmobManager* Instance();

    AdmobBannerLoader _bannerCollapsible;
    bool isTestAds = false;
    std::string rewardTestID, interTestID;
    std::string InterstitialAdUnitId, InterstitialAdUnitId2, RewardedAdUnitId;

    void Init();
    bool IsInitialized() const { return _isInitialized; }
    bool IsCanShowInterstitial() const;
    /// Shows the loaded interstitial; `callBackClose` runs once when it closes or fails to open. With
    /// nothing ready it starts a load and keeps nothing.
    void ShowInterstitial(std::function<void()> callBackClose);
    void LoadInterstitial(const std::string& key = {});
    void ShowRewarded(std::function<void()> callBack);
    void LoadRewarded();
    void ShowBannerNoRefresh();
    void DestroyBanner();
    void DestroyInterstitial();
    void DestroyRewarded();
    bool IsCollapsibleShow() const { return _isCollapsibleShow; }

    void Start() override;
    void OnDestroy() override;

private:
    GoogleMobileAds::AdPtr _interstitialAd, _rewardedAd;
    std::function<void()> _callBackCloseInters;
    bool _isInitialized = false;
    bool _isBannerShowing = false;
    bool _isCollapsibleShow = false;
    bool bannerWaiting = false;
    long long interSerial = 0, rewardSerial = 0;
};
