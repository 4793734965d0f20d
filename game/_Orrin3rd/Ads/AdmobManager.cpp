/*
 * Runs the Google interstitial, rewarded and collapsible banner advertisements. Start picks the
 * unit ids, Init opens the gate that the load methods check, and each format then goes through
 * load, hold and show. Full-screen answers are matched by a serial number, banner answers by the
 * view they came from, so late ones change nothing. The collapsible banner shares the screen with
 * the banner of AdsManager: the handlers set in Init show one and hide the other, depending on how
 * the load ended.
 */
#include "game/_Orrin3rd/Ads/AdmobManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/_Orrin3rd/Ads/AdmobAOAManager.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Ads/AdsRemote.h"

#include <exception>

namespace {
eng::Handle<AdmobManager> published;

// Nothing here prevents a second run. The interstitial and rewarded paths get that by moving their
// callback out of storage before passing it in.
void RunOnce(const std::function<void()>& fn, const char* what) {
    AdsRemote::RunSafely(fn, what);
}
} // namespace

// --- collapsible banner ---------------------------------------------------------------------------------

void AdmobBannerLoader::SetID(const std::string& id) {
    // In test mode the given id is ignored. A view takes its id when it is created, so a new id
    // has no effect on a view that already exists.
    _bannerAdUnitId = isTestAds ? idTest : id;
}

void AdmobBannerLoader::CreateBannerView() {
    eng::Log::Info("Creating banner view.");
    if (_bannerView)
        _bannerView->Destroy();
    _bannerView = GoogleMobileAds::CreateBannerView(_bannerAdUnitId);
    // The raw pointer serves just to recognise the view: once the view has been replaced or
    // destroyed, its late events no longer match _bannerView and are dropped.
    GoogleMobileAds::BannerView* view = _bannerView.get();
    view->OnBannerAdLoaded = [this, view] {
        if (_bannerView.get() != view)
            return;
        loaded = true;
        eng::Log::Info("Banner view loaded an ad with response : stand-in banner");
        RunOnce(OnLoadSuccess, "collapsible banner loaded");
    };
    view->OnBannerAdLoadFailed = [this, view](const std::string& error) {
        if (_bannerView.get() != view)
            return;
        eng::Log::Error("Banner view failed to load an ad with error : " + error);
        RunOnce(OnLoadFail, "collapsible banner load failed");
    };
    eng::Log::Info("Banner view created.");
}

void AdmobBannerLoader::LoadBanner() {
    if (AdsManager::IsRemoveAds() || !AdsRemote::Bool(EnumRemoteVarible::banner_ad_on_off, true))
        return;
    if (_bannerAdUnitId.empty()) {
        eng::Log::Warning("Collapsible banner: no unit id; nothing is loaded");
        return;
    }
    // An existing view is reused for a reload; it is created here if there is none, so its
    // handlers are in place before LoadAd.
    if (!_bannerView)
        CreateBannerView();
    eng::Log::Info("Loading banner ad.");
    loaded = false;
    _bannerView->LoadAd(_isCollapsible);
    // Keeps the view hidden while it loads. The success handler set in Init shows it, after
    // checking that a banner is still wanted.
    _bannerView->Hide();
}

void AdmobBannerLoader::ShowBanner() {
    if (!_bannerView) {
        eng::Log::Info("Collapsible Banner Create New");
        CreateBannerView();
    }
    eng::Log::Info("Collapsible Banner Show");
    _bannerView->Show();
}

void AdmobBannerLoader::HideBanner() {
    if (!_bannerView)
        return;
    eng::Log::Info("Hiding banner view.");
    _bannerView->Hide();
}

// Clearing the pointer also silences the old view, since its handlers compare themselves with
// _bannerView. The next load or show creates a new view.
void AdmobBannerLoader::DestroyBanner() {
    if (!_bannerView)
        return;
    eng::Log::Info("Destroying banner view.");
    _bannerView->Destroy();
    _bannerView = nullptr;
    loaded = false;
}

// --- AdmobManager ---------------------------------------------------------------------------------------

AdmobManager::AdmobManager() {
    // The first live instance is published and later ones are ignored; OnDestroy withdraws it just
    // if it is the published one.
    if (!published)
        published = this;
}

AdmobManager* AdmobManager::Instance() {
    return published.Get();
}

void AdmobManager::OnDestroy() {
    _bannerCollapsible.DestroyBanner();
    if (published.Get() == this)
        published = nullptr;
}

// Must run before Init, whose first interstitial load uses the id chosen here. A unit that cannot
// be found becomes an empty string, and the load methods then warn and return.
void AdmobManager::Start() {
    const AdsManager::Keys& keys = AdsManager::Keys::Get();
    RewardedAdUnitId = keys.admobRewardedUnit;
    InterstitialAdUnitId2 = keys.admobInterstitialUnit2;
    if (isTestAds) {
        InterstitialAdUnitId = interTestID;
        RewardedAdUnitId = rewardTestID;
        // The manager's test flag does not reach the banner: SetID decides by the loader's own
        // flag whether to use this id.
        _bannerCollapsible.SetID(keys.admobBannerUnit);
    } else {
        InterstitialAdUnitId = AdsRemote::Unit(EnumRemoteVarible::INTER_IMAGE_AD_UNIT_ID, "desktop-interstitial-image").value_or("");
        _bannerCollapsible.SetID(
            AdsRemote::Unit(EnumRemoteVarible::BANNER_AD_UNIT_ID_COLLAPSIBLE, "desktop-banner-collapsible").value_or(""));
    }
}

void AdmobManager::Init() {
    if (_isInitialized)
        return;
    // Set before the loads below, because LoadInterstitial returns at once while it is false. It
    // also makes a second Init do nothing, so handlers and first loads are set up once.
    _isInitialized = true;
    // No time-scale change here: a pause held by a popup or the consent step stays held.
    _bannerCollapsible.OnLoadFail = [] {
        AdmobManager* me = Instance();
        AdsManager* ads = AdsManager::Instance();
        // A late answer for a screen that no longer asks for the combined banner shows nothing.
        if (!me || !me->_isBannerShowing || !ads || !ads->IsCombinedBannerRunning())
            return;
        // The collapsible banner brought nothing, so the banner of AdsManager takes its place.
        me->_isCollapsibleShow = false;
        eng::Log::Info("Collapsible Banner Load Fail");
        me->_bannerCollapsible.HideBanner();
        ads->ShowBanner();
    };
    _bannerCollapsible.OnLoadSuccess = [] {
        AdmobManager* me = Instance();
        AdsManager* ads = AdsManager::Instance();
        // Unlike the failure case, there is now a loaded view, so an answer that is no longer
        // wanted must also hide it.
        if (!me || !me->_isBannerShowing || !ads || !ads->IsCombinedBannerRunning()) {
            if (me)
                me->_bannerCollapsible.HideBanner();
            return;
        }
        me->_isCollapsibleShow = true;
        eng::Log::Info("Collapsible Banner Load Success");
        // The other banner goes first, so that the two are not shown together.
        ads->HideBanner();
        me->_bannerCollapsible.ShowBanner();
    };
    eng::Log::Info("REQUEST ADS");
    LoadInterstitial();
    if (AdmobAOAManager* aoa = AdmobAOAManager::I())
        aoa->LoadAd();
    // Carries out a banner request that ShowBannerNoRefresh received before Init. It comes after
    // the handlers are set, so the answer to this load finds them.
    if (bannerWaiting) {
        bannerWaiting = false;
        _bannerCollapsible.LoadBanner();
    }
}

bool AdmobManager::IsCanShowInterstitial() const {
    return _interstitialAd && _interstitialAd->CanShowAd();
}

void AdmobManager::DestroyInterstitial() {
    if (!_interstitialAd)
        return;
    eng::Log::Info("Destroying interstitial ad.");
    _interstitialAd->Destroy();
    _interstitialAd = nullptr;
}

void AdmobManager::DestroyRewarded() {
    if (!_rewardedAd)
        return;
    eng::Log::Info("Destroying rewarded ad.");
    _rewardedAd->Destroy();
    _rewardedAd = nullptr;
}

// A key that is not empty replaces the usual unit for this one request; InterstitialAdUnitId stays
// as it is.
void AdmobManager::LoadInterstitial(const std::string& key) {
    if (!_isInitialized)
        return;
    const std::string unit = key.empty() ? InterstitialAdUnitId : key;
    if (unit.empty()) {
        eng::Log::Warning("Interstitial ad: no unit id; nothing is loaded");
        return;
    }
    // The held advertisement is given up before the new request, so IsCanShowInterstitial is false
    // until the answer arrives. Calling this while one is ready throws that one away.
    DestroyInterstitial();
    eng::Log::Info("Loading interstitial ad.");
    // With requests 1 and 2 both under way, the answer to 1 is destroyed on arrival and the answer
    // to 2 is kept, in whichever order they come.
    const long long mine = ++interSerial;
    eng::Handle<AdmobManager> self(this);
    GoogleMobileAds::Load("interstitial", unit, [self, mine](GoogleMobileAds::AdPtr ad, const std::string& error) {
        AdmobManager* me = self.Get();
        if (!me || mine != me->interSerial) {
            if (ad)
                ad->Destroy();
            return;
        }
        if (!error.empty()) {
            eng::Log::Error("Interstitial ad failed to load an ad with error : " + error);
            return;
        }
        eng::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
        me->_interstitialAd = ad;
        ad->OnAdPaid = [](long long micros, const std::string& currency) {
            eng::Log::Info("Interstitial ad paid " + std::to_string(micros) + " " + currency + ".");
        };
        ad->OnAdImpressionRecorded = [] { eng::Log::Info("Interstitial ad recorded an impression."); };
        ad->OnAdClicked = [] { eng::Log::Info("Interstitial ad was clicked."); };
        ad->OnAdFullScreenContentOpened = [] { eng::Log::Info("Interstitial ad full screen content opened."); };
        // Shared by the closed and failed events. The callback is moved out and the member cleared
        // before it runs, so a second event finds nothing to run, and a callback that starts
        // another interstitial can store a new one without it being wiped afterwards.
        auto finish = [self] {
            if (AdmobManager* m = self.Get()) {
                std::function<void()> close = std::move(m->_callBackCloseInters);
                m->_callBackCloseInters = nullptr;
                RunOnce(close, "Google interstitial close");
            }
        };
        ad->OnAdFullScreenContentClosed = [finish] {
            eng::Log::Info("Interstitial ad full screen content closed.");
            finish();
        };
        // A failure to open ends the offer too: the navigation waiting on it goes on.
        ad->OnAdFullScreenContentFailed = [finish](const std::string& e) {
            eng::Log::Error("Interstitial ad failed to open full screen content with error : " + e);
            finish();
        };
    });
}

void AdmobManager::ShowInterstitial(std::function<void()> callBackClose) {
    if (IsCanShowInterstitial()) {
        // Stored before Show, so it is in place when the closed or failed event fires.
        _callBackCloseInters = std::move(callBackClose);
        eng::Log::Info("Showing interstitial ad.");
        _interstitialAd->Show();
        return;
    }
    // With nothing ready the callback is dropped without being run, and a load is started for a
    // later call. IsCanShowInterstitial tells beforehand which way a call will go.
    _callBackCloseInters = nullptr;
    LoadInterstitial();
    eng::Log::Error("Interstitial ad is not ready yet.");
}

void AdmobManager::LoadRewarded() {
    if (!_isInitialized)
        return;
    if (RewardedAdUnitId.empty()) {
        eng::Log::Warning("Rewarded ad: no unit id; nothing is loaded");
        return;
    }
    DestroyRewarded();
    eng::Log::Info("Loading rewarded ad.");
    // Separate from interSerial, so a new interstitial request does not make a rewarded answer
    // look out of date.
    const long long mine = ++rewardSerial;
    eng::Handle<AdmobManager> self(this);
    GoogleMobileAds::Load("rewarded", RewardedAdUnitId,
                          [self, mine](GoogleMobileAds::AdPtr ad, const std::string& error) {
                              AdmobManager* me = self.Get();
                              if (!me || mine != me->rewardSerial) {
                                  if (ad)
                                      ad->Destroy();
                                  return;
                              }
                              if (!error.empty()) {
                                  eng::Log::Error("Rewarded ad failed to load an ad with error : " + error);
                                  return;
                              }
                              eng::Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo());
                              me->_rewardedAd = ad;
                              // Closing just logs: the reward comes solely through the function
                              // passed to Show, so a player who leaves early gets none.
                              ad->OnAdFullScreenContentClosed = [] {
                                  eng::Log::Info("Rewarded ad full screen content closed.");
                              };
                              ad->OnAdFullScreenContentFailed = [](const std::string& e) {
                                  eng::Log::Error("Rewarded ad failed to open full screen content with error : " + e);
                              };
                          });
}

void AdmobManager::ShowRewarded(std::function<void()> callBack) {
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        eng::Log::Info("Showing rewarded ad.");
        // The reward handler may be copied, and copies of a plain captured callback would each be
        // able to pay out. Sharing one through a pointer lets the first reward event empty it for
        // every copy.
        auto once = std::make_shared<std::function<void()>>(std::move(callBack));
        _rewardedAd->Show([once] {
            std::function<void()> run = std::move(*once);
            *once = nullptr;
            RunOnce(run, "Google rewarded reward");
            eng::Log::Info("Rewarded ad granted a reward: 1 Reward");
        });
        return;
    }
    // Init requests no rewarded advertisement, so the first one may be requested here. The
    // callback of this call is dropped, not kept for when the load ends.
    LoadRewarded();
    eng::Log::Error("Rewarded ad is not ready yet.");
}

void AdmobManager::ShowBannerNoRefresh() {
    // Set before loading, because both answer handlers in Init ignore a banner that is not marked
    // as wanted.
    _isBannerShowing = true;
    if (!_isInitialized) {
        bannerWaiting = true; // loads once Init has run
        return;
    }
    _bannerCollapsible.LoadBanner();
}

void AdmobManager::DestroyBanner() {
    _isCollapsibleShow = false;
    _bannerCollapsible.DestroyBanner();
}

namespace {
// Runs during static initialisation and exposes the test flag and the two test ids as fields;
// Start reads them to choose the units.
const bool registered = eng::RegisterComponent<AdmobManager>("AdmobManager")
                            .Field("isTestAds", &AdmobManager::isTestAds)
                            .Field("rewardTestID", &AdmobManager::rewardTestID)
                            .Field("interTestID", &AdmobManager::interTestID)
                            .Done();
}
