#include "game/_Orrin3rd/Ads/AdsManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/storage/KeyValueStore.h"
#include "game/Scripts/Game/RunEvents.h"

#include <exception>
#include <sstream>

namespace {
eng::Handle<AdsManager> published;

constexpr const char* kCountOpenGameKey = "CountOpenGame";
constexpr const char* kRemoveAdsKey = "IsRemoveAds";
/// Seconds of pause after which a return to the game may offer the app-open advertisement.
constexpr double kPauseToShowAOASeconds = 30.0;

// A continuation or reward from a screen must never take the caller down with it.
void RunSafely(const std::function<void()>& fn, const std::string& what) {
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        eng::Log::Exception(e.what(), what);
    } catch (...) {
        eng::Log::Exception("unknown exception", what);
    }
}

const char* Yes(bool value) {
    return value ? "True" : "False";
}
} // namespace

AdsManager::AdsManager() {
    // Published when created, so it can be reached from the first hooks of any scene.
    if (!published)
        published = this;
    receivesUpdates = true;
}

AdsManager::~AdsManager() = default;

AdsManager* AdsManager::Instance() {
    return published.Get();
}

void AdsManager::Awake() {
    if (!published)
        published = this;
}

void AdsManager::Start() {
    _timeCloseAds = -999.0f;
    SetCountOpenGame(CountOpenGame() + 1);
    _isCanShowAOAWhenBackToGame = true;
}

void AdsManager::OnDestroy() {
    if (published.Get() == this)
        published = nullptr;
}

void AdsManager::Record(std::string call) {
    eng::Log::Info("AdsManager." + call + (scripted ? " (scripted)" : " (advertisements off)"));
    calls.push_back(std::move(call));
}

void AdsManager::Report(const std::string& format, const std::string& placement, const std::string& outcome) {
    RunEvents::Post("ad_offer", {{"format", format}, {"placement", placement}, {"outcome", outcome}});
}

// --- start-up and switches ------------------------------------------------------------------------------

void AdsManager::Init() {
    Record("Init");
}

void AdsManager::TryToReInit() {
    if (CheckInternet())
        Record("TryToReInit");
}

bool AdsManager::CheckInternet() {
    return eng::Platform::internetReachability() != eng::NetworkReachability::NotReachable;
}

bool AdsManager::IsRemoveAds() {
    return eng::KeyValueStore::Default().GetBool(kRemoveAdsKey, false);
}

void AdsManager::RemoveAds() {
    eng::KeyValueStore::Default().SetBool(kRemoveAdsKey, true);
}

void AdsManager::ResetRemoveAds() {
    eng::KeyValueStore::Default().SetBool(kRemoveAdsKey, false);
}

std::int32_t AdsManager::CountOpenGame() {
    return eng::KeyValueStore::Default().GetInt(kCountOpenGameKey, 0);
}

void AdsManager::SetCountOpenGame(std::int32_t value) {
    eng::KeyValueStore::Default().SetInt(kCountOpenGameKey, value);
}

void AdsManager::Initialize() {
    Record("Initialize");
}

void AdsManager::ShowMessage(const std::string& msg) {
    eng::Platform::toasts().Show(msg);
}

// --- interstitial and rewarded --------------------------------------------------------------------------

void AdsManager::ShowInterstitial(std::function<void()> actionDone, const std::string& placement, bool) {
    Record("ShowInterstitial " + placement);
    if (scripted && !script.noFill && !showing.active) {
        _isCanShowAOAWhenBackToGame = false;
        Report("interstitial", placement, "shown");
        StartShowing(false, std::move(actionDone), placement);
        return;
    }
    // Nothing can show (switched off, nothing ready, or one is on screen already): the offer is over.
    Report("interstitial", placement, "none");
    RunSafely(actionDone, "interstitial continuation " + placement);
}

void AdsManager::ShowRewarded(std::function<void()> callBack, const std::string& placement) {
    Record("ShowRewarded " + placement);
    if (!scripted) {
        Report("rewarded", placement, "granted");
        RunSafely(callBack, "rewarded callback " + placement);
        return;
    }
    _isCanShowAOAWhenBackToGame = false;
    if (script.noFill || showing.active) {
        // Nothing ready: no reward, and the caller is not told.
        Report("rewarded", placement, "none");
        return;
    }
    Report("rewarded", placement, "shown");
    StartShowing(true, std::move(callBack), placement);
}

void AdsManager::StartShowing(bool rewarded, std::function<void()> action, const std::string& placement) {
    showing = {};
    showing.active = true;
    showing.rewarded = rewarded;
    showing.framesLeft = script.showFrames;
    showing.placement = placement;
    showing.action = std::move(action);
    if (showing.framesLeft <= 0)
        FinishShowing(false);
}

void AdsManager::FinishShowing(bool closed) {
    if (!showing.active)
        return;
    // Take what is needed first: the action may start the next request.
    std::function<void()> action = std::move(showing.action);
    showing.action = nullptr;
    const std::string placement = showing.placement;
    const bool rewarded = showing.rewarded;
    const bool grant = rewarded && !showing.granted && !closed;
    if (rewarded && script.rewardWithoutClose && !closed) {
        // The reward arrives while the advertisement is still up; it closes later.
        showing.granted = true;
        Report("rewarded", placement, "granted");
        RunSafely(action, "rewarded callback " + placement);
        return;
    }
    showing.active = false;
    _timeCloseAds = static_cast<float>(eng::Time::unscaledTime());
    _isCanShowAOAWhenBackToGame = true;
    if (!rewarded) {
        Report("interstitial", placement, "closed");
        RunSafely(action, "interstitial continuation " + placement);
    } else if (grant) {
        Report("rewarded", placement, "granted");
        RunSafely(action, "rewarded callback " + placement);
    } else {
        Report("rewarded", placement, "closed");
    }
}

void AdsManager::CloseShowing() {
    FinishShowing(true);
}

void AdsManager::Update() {
    showCombineBannerCounter += eng::Time::deltaTime();
    if (!showing.active || showing.granted)
        return;
    if (--showing.framesLeft <= 0)
        FinishShowing(false);
}

void AdsManager::UseScript(const Script& s) {
    script = s;
    scripted = true;
}

void AdsManager::EndScript() {
    if (showing.active)
        FinishShowing(true);
    scripted = false;
    script = {};
}

void AdsManager::InitializeInterstitialAds() {
    Record("InitializeInterstitialAds");
}
void AdsManager::InitializeRewardedAds() {
    Record("InitializeRewardedAds");
}
void AdsManager::LoadInterstitial() {
    Record("LoadInterstitial");
}
void AdsManager::LoadRewardedAd() {
    Record("LoadRewardedAd");
}
void AdsManager::ShowIntersFake() {
    Record("ShowIntersFake");
}
void AdsManager::CloseIntersFake_OnClick() {
    Record("CloseIntersFake_OnClick");
    HideMRec();
    _timeCloseAds = static_cast<float>(eng::Time::unscaledTime());
}

// --- banners and medium rectangle -----------------------------------------------------------------------

void AdsManager::ShowBanner() {
    Record("ShowBanner");
}
void AdsManager::ShowBanner(BannerPosition viewPosition) {
    Record("ShowBanner " + std::to_string(static_cast<int>(viewPosition)));
}
void AdsManager::HideBanner() {
    Record("HideBanner");
}
void AdsManager::HideAllBanner() {
    Record("HideAllBanner");
}
void AdsManager::ShowOnlyMaxBanner() {
    Record("ShowOnlyMaxBanner");
}

void AdsManager::ShowCombineBanner(float delay) {
    std::ostringstream text;
    text << "ShowCombineBanner " << delay;
    Record(text.str());
}

void AdsManager::ShowMRec() {
    Record("ShowMRec");
}
void AdsManager::ShowMRec(eng::Vec2 pixelPosition) {
    Record("ShowMRec " + std::to_string(pixelPosition.x) + "," + std::to_string(pixelPosition.y));
}
void AdsManager::ShowMRec(AdViewPosition viewPosition) {
    Record("ShowMRec " + std::to_string(static_cast<int>(viewPosition)));
}
eng::Vec2 AdsManager::GetMRecPixelSize() const {
    return {300.0f, 250.0f};
}
void AdsManager::HideMRec() {
    Record("HideMRec");
    mrecShown = false;
}
void AdsManager::HideAllMrecBA() {
    Record("HideAllMrecBA");
    mrecShown = false;
}
void AdsManager::ResetCombineBannerTimeCounter() {
    showCombineBannerCounter = combineBannerCapping;
}
void AdsManager::InitializeBannerAds() {
    Record("InitializeBannerAds");
}
void AdsManager::InitializeMRecAds() {
    Record("InitializeMRecAds");
}
void AdsManager::LoadBanner() {
    Record("LoadBanner");
}
void AdsManager::LoadMREC() {
    Record("LoadMREC");
}
std::string AdsManager::MrecAdUnitId() const {
    return mrecIsTestAds ? mrecIdTest : std::string();
}

// --- app-open -------------------------------------------------------------------------------------------

void AdsManager::ShowAOA(bool isFirstTime) {
    Record(std::string("ShowAOA ") + (isFirstTime ? "true" : "false"));
}

bool AdsManager::IsCanShowAOA() const {
    // The remote switch of the app-open advertisement reads off until remote configuration exists.
    const bool remoteOn = enabledAOA;
    return remoteOn && !IsRemoveAds() && _isCanShowAOAWhenBackToGame;
}

void AdsManager::OnApplicationPause(bool paused) {
    eng::Log::Info(std::string("Application paused: ") + Yes(paused));
    const DateTime now = std::chrono::system_clock::now();
    if (paused) {
        _timeStartPause = now;
        return;
    }
    const bool pauseEnough =
        _timeStartPause == DateTime::min() ||
        std::chrono::duration<double>(now - _timeStartPause).count() >= kPauseToShowAOASeconds;
    eng::Log::Info(std::string("AOA CAN SHOW ADS: ") + Yes(IsCanShowAOA()));
    eng::Log::Info(std::string("AOA isPauseEnough: ") + Yes(pauseEnough));
    eng::Log::Info(std::string("AOA _isShowLoadingAOA: ") + Yes(_isShowLoadingAOA));
    if (IsCanShowAOA() && pauseEnough && !_isShowLoadingAOA && onResumeOfferLoading)
        RunSafely(onResumeOfferLoading, "app-open offer on resume");
    _timeCloseAds = static_cast<float>(eng::Time::unscaledTime());
}

namespace {
const bool registered = eng::RegisterComponent<AdsManager>("AdsManager")
                            .Field("enabledAds", &AdsManager::enabledAds)
                            .Field("enabledAOA", &AdsManager::enabledAOA)
                            .Field("combineBannerCapping", &AdsManager::combineBannerCapping)
                            .Field("_timeDelayShowBtnCloseIntersFake",
                                   &AdsManager::_timeDelayShowBtnCloseIntersFake)
                            .Done();
} // namespace
