/*
 * Decides when an advertisement may show and routes each request to the MAX network, to Google as
 * backfill, or to a medium-rectangle fallback panel. Construction subscribes to the network's
 * start event; once Init or TryToReInit has started the network, that event adds the format
 * handlers and prepares the formats chosen in _typeAds. A show request passes its gates and parks
 * the caller's callback in a member, which a later network event takes out. The interstitial,
 * rewarded and app-open paths share _timeCloseAds and _isCanShowAOAWhenBackToGame, so one
 * full-screen advertisement holds off the next. Update has to run while anything is loading or
 * showing, because it ticks the networks.
 */
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Timers.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/_Orrin3rd/Ads/AdmobAOAManager.h"
#include "game/_Orrin3rd/Ads/AdmobManager.h"
#include "game/_Orrin3rd/Ads/AdsClock.h"
#include "game/_Orrin3rd/Ads/AdsRemote.h"
#include "game/_Orrin3rd/Appsflyer/AppsFlyerManager.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <sstream>

namespace {
// What Instance() returns. The first component created takes it, a second one leaves it alone, and
// OnDestroy clears it only when the component being destroyed is the one published.
eng::Handle<AdsManager> published;

// Keys in the player's saved data: changing either text would lose the launch count or the
// remove-ads flag of existing installs.
constexpr const char* kCountOpenGameKey = "CountOpenGame";
constexpr const char* kRemoveAdsKey = "IsRemoveAds";

using AdsRemote::RunSafely;

const char* Yes(bool value) {
    return value ? "True" : "False";
}

// Unscaled seconds, so the capping keeps counting while a popup or the fallback panel holds the
// time scale at 0. Compare it only with times taken from the same clock, such as _timeCloseAds.
float Now() {
    return static_cast<float>(eng::Time::unscaledTime());
}

/// The revenue as text, the same whatever the locale ("0.0012", never "0,0012").
std::string RevenueText(double value) {
    // The shortest form of a double fits easily in 64 characters. to_chars writes no terminating
    // zero, so the string is built from the start and end pointers.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A missing section, a section that is not an object, a missing key and a value that is not a
// string all give an empty string, which the load methods take as "no unit".
std::string Text(const nlohmann::json& j, const char* section, const char* key) {
    auto s = j.find(section);
    if (s == j.end() || !s->is_object())
        return {};
    auto it = s->find(key);
    return it != s->end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

const AdsManager::Keys& AdsManager::Keys::Get() {
    // Read once, on the first call, and kept until the process ends: a later change to the file
    // has no effect. The returned references therefore stay valid for as long as callers need
    // them.
    static const Keys keys = [] {
        Keys k;
        const auto file = eng::Assets::ContentDir() / "settings" / "ads.json";
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            eng::Log::Error("AdsManager: cannot read " + file.string() + "; no advertisement unit is loaded");
            return k;
        }
        std::stringstream text;
        text << in.rdbuf();
        // Parsing finishes before the first field is assigned, so malformed text leaves every unit
        // empty rather than some of them filled.
        try {
            const auto j = nlohmann::json::parse(text.str());
            k.sdkKey = Text(j, "mediation", "sdkKey");
            k.bannerUnit = Text(j, "mediation", "bannerUnit");
            k.interstitialUnit = Text(j, "mediation", "interstitialUnit");
            k.rewardedUnit = Text(j, "mediation", "rewardedUnit");
            k.admobInterstitialUnit = Text(j, "google", "interstitialUnit");
            k.admobInterstitialUnit2 = Text(j, "google", "interstitialUnit2");
            k.admobRewardedUnit = Text(j, "google", "rewardedUnit");
            k.admobBannerUnit = Text(j, "google", "bannerUnit");
            k.testDeviceId = Text(j, "google", "testDeviceId");
        } catch (const std::exception& e) {
            eng::Log::Error("AdsManager: " + file.string() + " is not JSON (" + e.what() +
                            "); no advertisement unit is loaded");
        }
        return k;
    }();
    return keys;
}

AdsManager::AdsManager() {
    // Published when created, so it can be reached from the first hooks of any scene.
    if (!published)
        published = this;
    receivesUpdates = true;
    // One facade owns the networks for its whole life: it starts them fresh.
    AdNetworks::ResetState();
    eng::Handle<AdsManager> self(this);
    // The network's handler lists are global and can outlive this component, so the handler
    // captures a handle and checks it instead of capturing this.
    MaxSdk::Events().OnSdkInitializedEvent.push_back([self] {
        if (AdsManager* me = self.Get())
            me->OnSdkInitialized();
    });
    MaxSdk::SetSdkKey(Keys::Get().sdkKey);
}

AdsManager::~AdsManager() = default;

AdsManager* AdsManager::Instance() {
    return published.Get();
}

void AdsManager::Awake() {
    if (!published)
        published = this;
    // runSwitch has three states: set to true turns everything on, set to false turns off both
    // switches, and unset keeps the registered field values as they are.
    if (runSwitch && *runSwitch)
        EnableAll();
    else if (runSwitch)
        enabledAds = enabledAOA = false;
}

void AdsManager::Start() {
    // Far enough in the past for the first capping check to pass: with a capping of 30 the check
    // is Now() >= -969, true from launch. A start value of 0 would cap the first 30 seconds.
    _timeCloseAds = -999.0f;
    // Counted before ShowAOA(true) reads it in this session; a fresh install stores 1 here.
    SetCountOpenGame(CountOpenGame() + 1);
    _isCanShowAOAWhenBackToGame = true;
    if (IsCanShowAOA())
        if (AdmobAOAManager* aoa = AdmobAOAManager::I())
            aoa->LoadAd(); // loads only once consent allows requests
}

void AdsManager::OnDestroy() {
    if (published.Get() == this)
        published = nullptr;
}

void AdsManager::EnableAll() {
    enabledAds = true;
    enabledAOA = true;
    // A bit mask that OnSdkInitialized reads once, when the network first starts. Setting bits
    // after that prepares no further format, so this has to run earlier, as it does from Awake.
    _typeAds = static_cast<int>(TypeAds::Banner) | static_cast<int>(TypeAds::Inters) |
               static_cast<int>(TypeAds::Rewarded) | static_cast<int>(TypeAds::Mrec);
    _isUseAdmobIntersBackFill = true;
    _isUseAdmobRewardBackFill = true;
    _isShowMRECWhenIntersFailed = true;
}

void AdsManager::Record(std::string call) {
    calls.push_back(std::move(call));
}

void AdsManager::Report(const std::string& format, const std::string& placement, const std::string& outcome) {
    RunEvents::Post("ad_offer", {{"format", format}, {"placement", placement}, {"outcome", outcome}});
}

// Sends one step to both reports, for example "inters_call_show" to analytics and
// "af_inters_call_show" to attribution. The placement comes from the member that the show methods
// set, so they must store it before their first call here.
void AdsManager::FunnelEvent(const std::string& step, bool rewarded) {
    const std::string& placement = rewarded ? _rewardPlacement : _intersPlacement;
    AppsFlyer::sendEvent("af_" + step, {});
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
        analytics->LogAdsEvent(step, placement, std::string());
}

// --- start-up and switches ------------------------------------------------------------------------------

void AdsManager::Init() {
    Record("Init");
    // Repeated calls are harmless: a network that is already running is not started again.
    if (MaxSdk::IsInitialized())
        return;
    MaxSdk::InitializeSdk();
}

void AdsManager::TryToReInit() {
    // Back online: start the network again, but never before the player's consent allows requests.
    if (CheckInternet() && !MaxSdk::IsInitialized() && GoogleUmp::CanRequestAds()) {
        Record("TryToReInit");
        MaxSdk::InitializeSdk();
    }
}

bool AdsManager::CheckInternet() {
    return eng::Platform::internetReachability() != eng::NetworkReachability::NotReachable;
}

bool AdsManager::IsRemoveAds() {
    // Read from the store on each call, so RemoveAds() takes effect at the next check without
    // telling anyone.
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

void AdsManager::OnSdkInitialized() {
    eng::Log::Info("MAX SDK Initialized");
    // The network raises its start again after a restart: handlers are subscribed and formats prepared
    // once, so no revenue, reward or counter is ever doubled.
    if (sdkPrepared)
        return;
    // Set before the preparation below, so a start event raised again during it would also return
    // early.
    sdkPrepared = true;
    if (AppsFlyerManager* af = AppsFlyerManager::Instance())
        af->Init();
    // The attribution client has a device id only once it runs.
    const std::string afId = AppsFlyer::getAppsFlyerId();
    if (!afId.empty())
        MaxSdk::SetUserId(afId);
    // Revenue handlers go in before any format starts loading, so the first paid impression is
    // already reported.
    Initialize();
    if (_typeAds & static_cast<int>(TypeAds::Inters))
        InitializeInterstitialAds();
    if (_typeAds & static_cast<int>(TypeAds::Rewarded))
        InitializeRewardedAds();
    if (_typeAds & static_cast<int>(TypeAds::Banner))
        InitializeBannerAds();
    if (_typeAds & static_cast<int>(TypeAds::Mrec))
        InitializeMRecAds();
    if (enabledMaxSdkDebuger)
        MaxSdk::ShowMediationDebugger();
}

void AdsManager::Initialize() {
    Record("Initialize");
    eng::Handle<AdsManager> self(this);
    auto handler = [self](const std::string& unit, const MaxSdk::AdInfo& info) {
        if (AdsManager* me = self.Get())
            me->OnAdRevenuePaidEvent(unit, info.NetworkName, info.AdFormat, info.Placement, info.Revenue);
    };
    MaxSdk::Callbacks& cb = MaxSdk::Events();
    // The loop goes over pointers, so the handler is added to the network's own lists and not to
    // copies. There is no guard against a second subscription here; sdkPrepared in the caller is
    // what keeps revenue from being counted twice.
    for (MaxSdk::FormatCallbacks* f : {&cb.Interstitial, &cb.Rewarded, &cb.Banner, &cb.MRec, &cb.AppOpen})
        f->OnAdRevenuePaidEvent.push_back(handler);
}

void AdsManager::OnAdRevenuePaidEvent(const std::string& unit, const std::string& network, const std::string& format,
                                      const std::string& placement, double revenue) {
    // One text serves all three reports, so their values agree; the attribution call also gets the
    // unrounded number.
    const std::string value = RevenueText(revenue);
    Firebase::FirebaseAnalytics::LogEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                                            {"ad_source", network},
                                                            {"ad_unit_name", unit},
                                                            {"ad_format", format},
                                                            {"placement", placement},
                                                            {"value", value},
                                                            {"currency", "USD"}});
    AppsFlyer::logAdRevenue(network, "applovin_max", revenue, "USD",
                            {{"ad_platform", "AppLovin"},
                             {"ad_source", network},
                             {"ad_unit_name", unit},
                             {"ad_format", format},
                             {"placement", placement},
                             {"value", value},
                             {"currency", "USD"}});
    RunEvents::Post("ad_revenue", {{"format", format}, {"value", value}});
}

void AdsManager::ShowMessage(const std::string& msg) {
    eng::Platform::toasts().Show(msg);
}

// --- interstitial and rewarded --------------------------------------------------------------------------

void AdsManager::RunContinuation(std::function<void()> action, const std::string& placement) {
    // Posted before the action runs, so the event is recorded even when the continuation throws.
    RunEvents::Post("ad_done", {{"format", "interstitial"}, {"placement", placement}});
    RunSafely(action, "interstitial continuation " + placement);
}

void AdsManager::RunReward(std::function<void()> action, const std::string& placement) {
    RunEvents::Post("ad_reward", {{"placement", placement}});
    RunSafely(action, "rewarded callback " + placement);
}

void AdsManager::ShowInterstitial(std::function<void()> actionDone, const std::string& placement,
                                  bool ignoreCapping) {
    // Tries MAX first, then Google, then the fallback panel. Each request posts one ad_offer
    // outcome: "none", "removed", "capped", "shown", "backfill" or "fallback". A new exit must
    // report its outcome, call or hand over done, and leave the app-open flag raised.
    Record("ShowInterstitial " + placement);
    RunEvents::Post("ad_request", {{"format", "interstitial"}, {"placement", placement}});
    // The continuation runs exactly once, whichever path ends the offer.
    struct Once {
        std::function<void()> fn;
        bool ran = false;
    };
    // Shared because std::function copies what it holds: the copy kept in _callBackInters and the
    // one given to Google must see the same ran flag.
    auto once = std::make_shared<Once>();
    once->fn = std::move(actionDone);
    eng::Handle<AdsManager> owner(this);
    auto done = [owner, once, placement] {
        if (once->ran)
            return;
        // Set before the continuation runs, so an event that arrives while it is running cannot
        // start it a second time.
        once->ran = true;
        std::function<void()> run = std::move(once->fn);
        once->fn = nullptr;
        // With the component gone the continuation still runs, since the game may be waiting on it
        // to move on; only the ad_done event is left out.
        if (AdsManager* me = owner.Get())
            me->RunContinuation(std::move(run), placement);
        else
            RunSafely(run, "interstitial continuation " + placement);
    };
    // Scripted runs can switch off the level, remote and capping checks. Remove-ads and enabledAds
    // are still checked.
    const bool gates = !scripted || scriptGates;
    const std::size_t passed = UserInfo::Instance().GetPassedLevels().size();
    eng::Log::Error("Passed levels: " + std::to_string(passed));
    // With 2 passed levels there is no interstitial; the third makes them possible. This exit
    // comes before the app-open flag is lowered, so it has nothing to restore.
    if (!enabledAds || (gates && (passed <= 2 || !AdsRemote::Bool(EnumRemoteVarible::inter_ad_on_off, true)))) {
        Report("interstitial", placement, "none");
        done();
        return;
    }
    _intersPlacement = placement;
    FunnelEvent("inters_call_show", false);
    // Showing an advertisement can pause and resume the application, and that return must not
    // offer an app-open on top. Every exit below raises the flag again, either directly or through
    // the callback it hands over.
    _isCanShowAOAWhenBackToGame = false;
    const float capping =
        static_cast<float>(AdsRemote::Long(EnumRemoteVarible::inter_ad_capping_time, 30));
    // With a close at 100 and a capping of 30, a request at 120 is refused and one at 130 passes.
    const bool cappingPassed = ignoreCapping || !gates || Now() >= _timeCloseAds + capping;
    if (!cappingPassed || IsRemoveAds()) {
        _isCanShowAOAWhenBackToGame = true;
        // When the request is both too early and ads are removed, the outcome reads "capped";
        // "removed" means the capping had passed.
        Report("interstitial", placement, cappingPassed ? "removed" : "capped");
        done();
        return;
    }
    FunnelEvent("inters_passed_capping_time", false);
    const std::string& unit = Keys::Get().interstitialUnit;
    if (MaxSdk::IsInterstitialReady(unit)) {
        FunnelEvent("inters_available", false);
        eng::Log::Info("ad ready, show ad");
        Report("interstitial", placement, "shown");
        // Stored before the show call, so an event raised from inside that call would already find
        // the continuation.
        _callBackInters = done;
        MaxSdk::ShowInterstitial(unit);
        return;
    }
    // Nothing is ready, so a load starts for a later request. This one does not wait for it and
    // goes on to the backfill.
    LoadInterstitial();
    AdmobManager* admob = AdmobManager::Instance();
    if (_isUseAdmobIntersBackFill && admob) {
        if (admob->IsCanShowInterstitial()) {
            Report("interstitial", placement, "backfill");
            eng::Handle<AdsManager> self(this);
            // A Google advertisement raises no MAX hidden event, so the capping time and the
            // app-open flag that finish would set are set here instead.
            admob->ShowInterstitial([self, done] {
                done();
                if (AdsManager* me = self.Get()) {
                    me->_timeCloseAds = Now();
                    me->_isCanShowAOAWhenBackToGame = true;
                }
            });
            return;
        }
        admob->ShowInterstitial(nullptr); // starts a Google load for the next request
        Report("interstitial", placement, "none");
        _isCanShowAOAWhenBackToGame = true;
        done();
        return;
    }
    Report("interstitial", placement, _isShowMRECWhenIntersFailed && _isMrecLoaded ? "fallback" : "none");
    _isCanShowAOAWhenBackToGame = true;
    // The continuation runs before the panel opens, so ShowIntersFake saves the time scale the
    // continuation left behind and gives that one back on close.
    done();
    if (_isShowMRECWhenIntersFailed)
        ShowIntersFake();
}

void AdsManager::ShowRewarded(std::function<void()> callBack, const std::string& placement) {
    // Unlike interstitials, this path checks neither remove-ads, nor the passed levels, nor the
    // capping: the player asked for the reward.
    Record("ShowRewarded " + placement);
    RunEvents::Post("ad_request", {{"format", "rewarded"}, {"placement", placement}});
    // With advertisements switched off the reward is granted at once, so the switch does not lock
    // players out of it.
    if (!enabledAds) {
        Report("rewarded", placement, "granted");
        RunReward(callBack, placement);
        return;
    }
    _rewardPlacement = placement;
    _isCanShowAOAWhenBackToGame = false;
    FunnelEvent("rewarded_call_show", true);
    const std::string& unit = Keys::Get().rewardedUnit;
    if (MaxSdk::IsRewardedAdReady(unit)) {
        FunnelEvent("rewarded_available", true);
        Report("rewarded", placement, "shown");
        // Parked for the reward event. If the advertisement closes or fails without one, the
        // handlers drop it and nothing is granted.
        _callBackReward = std::move(callBack);
        MaxSdk::ShowRewardedAd(unit);
        return;
    }
    AdmobManager* admob = AdmobManager::Instance();
    if (_isUseAdmobRewardBackFill && admob) {
        Report("rewarded", placement, "backfill");
        eng::Handle<AdsManager> self(this);
        admob->ShowRewarded([self, callBack, placement] {
            if (AdsManager* me = self.Get()) {
                me->RunReward(callBack, placement);
                me->_timeCloseAds = Now();
            }
        });
    } else {
        // No network can serve the request: callBack is dropped without running, so the caller
        // gets no reward and no notice.
        Report("rewarded", placement, "none");
    }
    // Nothing may come back from the Google side: a return to the game may offer the app-open again.
    _isCanShowAOAWhenBackToGame = true;
}

void AdsManager::SubscribeInterstitial() {
    // Both the network start and UseScript come through here. A second set of handlers would
    // double the counters, the reports and the retries.
    if (interSubscribed)
        return;
    interSubscribed = true;
    eng::Handle<AdsManager> self(this);
    MaxSdk::FormatCallbacks& f = MaxSdk::Events().Interstitial;
    f.OnAdLoadedEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        // A successful load starts the waiting times over, so the next failure is retried after 2
        // seconds again.
        if (AdsManager* me = self.Get())
            me->_interstitialRetryAttempt = 0;
    });
    f.OnAdLoadFailedEvent.push_back([self](const std::string&, const MaxSdk::ErrorInfo&) {
        if (AdsManager* me = self.Get()) {
            // Counted up before RetryLater reads it, so the first failure is attempt 1.
            ++me->_interstitialRetryAttempt;
            me->RetryLater(false);
            AppsFlyer::sendEvent("af_inters_load_fail", {});
        }
    });
    f.OnAdDisplayedEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        AdsManager* me = self.Get();
        if (!me)
            return;
        // Counted when the advertisement is on screen, not when it is requested, so refused and
        // failed offers do not raise the counter.
        UserInfo::Instance().IncreaseInterAdsCounter(1);
        me->FunnelEvent("inters_displayed", false);
        if (AnalyticsManager* analytics = AnalyticsManager::Instance())
            RunSafely([analytics] { analytics->LogInterDisplayed(); }, "interstitial displayed report");
    });
    // Shared end of an interstitial. A hidden one restarts the capping; one that failed to display
    // does not, so the next request is not held back by something the player never saw.
    auto finish = [self](bool closed) {
        AdsManager* me = self.Get();
        if (!me)
            return;
        // Taken out of the member before it runs: if the continuation asks for another
        // interstitial, the new callback stored there is not wiped afterwards.
        std::function<void()> action = std::move(me->_callBackInters);
        me->_callBackInters = nullptr;
        // Bookkeeping first: a continuation that throws (caught below) cannot skip it. The capping counts
        // from every interstitial shown, with or without a continuation.
        if (closed)
            me->_timeCloseAds = Now();
        me->_isCanShowAOAWhenBackToGame = true;
        eng::Timers::Invoke(me, "LoadInterstitial", 0.5f, [self] {
            if (AdsManager* m = self.Get())
                m->LoadInterstitial();
        });
        RunSafely(action, "interstitial continuation");
    };
    f.OnAdDisplayFailedEvent.push_back(
        [finish](const std::string&, const MaxSdk::ErrorInfo&, const MaxSdk::AdInfo&) { finish(false); });
    f.OnAdHiddenEvent.push_back([finish](const std::string&, const MaxSdk::AdInfo&) { finish(true); });
}

void AdsManager::SubscribeRewarded() {
    // Same guard as for interstitials: with two sets of handlers each close would schedule two
    // loads.
    if (rewardSubscribed)
        return;
    rewardSubscribed = true;
    eng::Handle<AdsManager> self(this);
    MaxSdk::FormatCallbacks& f = MaxSdk::Events().Rewarded;
    f.OnAdLoadedEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        eng::Log::Info("Rewarded ad loaded");
        if (AdsManager* me = self.Get())
            me->_rewardedRetryAttempt = 0;
    });
    f.OnAdLoadFailedEvent.push_back([self](const std::string&, const MaxSdk::ErrorInfo&) {
        if (AdsManager* me = self.Get()) {
            ++me->_rewardedRetryAttempt;
            me->RetryLater(true);
            AppsFlyer::sendEvent("af_rewarded_load_fail", {});
        }
    });
    f.OnAdDisplayedEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        if (AdsManager* me = self.Get())
            me->FunnelEvent("rewarded_ad_displayed", true);
    });
    f.OnAdDisplayFailedEvent.push_back([self](const std::string&, const MaxSdk::ErrorInfo&, const MaxSdk::AdInfo&) {
        AdsManager* me = self.Get();
        if (!me)
            return;
        me->_callBackReward = nullptr; // no reward for an advertisement that never showed
        me->_isCanShowAOAWhenBackToGame = true;
        // Real time, as after a close: the popup offering the reward holds the time scale at 0, and its offer
        // must be fillable again while it waits.
        eng::Timers::Delay(0.5f, [self] {
            if (AdsManager* m = self.Get())
                m->LoadRewardedAd();
        }, true, me);
    });
    f.OnAdClickedEvent.push_back([](const std::string&, const MaxSdk::AdInfo&) { eng::Log::Info("Rewarded ad clicked"); });
    f.OnAdHiddenEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        AdsManager* me = self.Get();
        if (!me)
            return;
        me->_callBackReward = nullptr; // closed early: the reward is lost
        // A rewarded advertisement counts toward the interstitial capping too: closed at 200 with
        // a capping of 30, it holds interstitials back until 230.
        me->_timeCloseAds = Now();
        me->_isCanShowAOAWhenBackToGame = true;
        eng::Timers::Delay(0.5f, [self] {
            if (AdsManager* m = self.Get())
                m->LoadRewardedAd();
        }, true, me);
    });
    // This has to arrive before the hidden event, which clears the callback. In that order the
    // hidden handler finds nothing left to drop.
    f.OnAdReceivedRewardEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        AdsManager* me = self.Get();
        if (!me)
            return;
        // Cleared before it runs: one reward per advertisement, whatever the network repeats.
        std::function<void()> reward = std::move(me->_callBackReward);
        me->_callBackReward = nullptr;
        me->_isCanShowAOAWhenBackToGame = true;
        me->FunnelEvent("rewarded_ad_completed", true);
        // A repeated reward event finds the callback empty and posts no second ad_reward.
        if (reward)
            me->RunReward(std::move(reward), me->_rewardPlacement);
    });
}

void AdsManager::RetryLater(bool rewarded) {
    const int attempt = rewarded ? _rewardedRetryAttempt : _interstitialRetryAttempt;
    // Doubles with each failure in a row: attempts 1, 2 and 3 wait 2, 4 and 8 seconds, and from
    // attempt 6 on the wait stays at 64.
    const float delay = static_cast<float>(std::pow(2.0, std::min(6, attempt)));
    retryDelays.push_back(delay);
    eng::Handle<AdsManager> self(this);
    // Real time: a popup that holds the time scale at 0 must not keep the offers unfillable.
    eng::Timers::Delay(delay, [self, rewarded] {
        if (AdsManager* me = self.Get()) {
            if (rewarded)
                me->LoadRewardedAd();
            else
                me->LoadInterstitial();
        }
    }, true, this);
}

void AdsManager::InitializeInterstitialAds() {
    Record("InitializeInterstitialAds");
    // Subscribed before the load, so that its result finds the handlers in place.
    SubscribeInterstitial();
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
    Record("InitializeRewardedAds");
    SubscribeRewarded();
    eng::Handle<AdsManager> self(this);
    eng::Timers::Invoke(this, "LoadRewardedAd", 0.5f, [self] {
        if (AdsManager* me = self.Get())
            me->LoadRewardedAd();
    });
}

void AdsManager::LoadInterstitial() {
    Record("LoadInterstitial");
    // Returns quietly when the network is not running or no unit is configured. Callers such as
    // ShowInterstitial and the retry timer call it without checking first.
    if (!MaxSdk::IsInitialized())
        return;
    const std::string& unit = Keys::Get().interstitialUnit;
    if (unit.empty())
        return;
    // Keeps an advertisement that is already loaded instead of asking for another; a retry timer
    // and a show request can both end up here.
    if (MaxSdk::IsInterstitialReady(unit)) {
        eng::Log::Info("Load Full Ads - AdsIsReady - Not Load");
        return;
    }
    MaxSdk::LoadInterstitial(unit);
}

void AdsManager::LoadRewardedAd() {
    Record("LoadRewardedAd");
    const std::string& unit = Keys::Get().rewardedUnit;
    // Does not ask whether a rewarded advertisement is already loaded, as the interstitial load
    // does, so each call with a running network and a configured unit makes a request.
    if (MaxSdk::IsInitialized() && !unit.empty())
        MaxSdk::LoadRewardedAd(unit);
}

void AdsManager::ShowIntersFake() {
    Record("ShowIntersFake");
    // The fakeShowing check also protects the saved time scale: a second entry would store the
    // panel's own 0 and the game would stay frozen after the close.
    if (!_isMrecLoaded || fakeShowing)
        return;
    fakeShowing = true;
    fakeCloseVisible = false;
    timeScaleBeforeFake = eng::Time::timeScale();
    eng::Time::SetTimeScale(0.0f);
    // The panel counts as an interstitial: the capping starts when it opens and starts over when
    // it closes.
    _timeCloseAds = Now();
    // Goes straight to the network, so the remote medium-rectangle switch does not apply and
    // mrecShown stays as it was.
    MaxSdk::ShowMRec(MrecAdUnitId());
    RunEvents::Post("ad_panel", {{"network", "fallback"}, {"format", "interstitial"}, {"state", "shown"}});
    eng::Handle<AdsManager> self(this);
    eng::Timers::Delay(_timeDelayShowBtnCloseIntersFake, [self] {
        // The button appears only if the panel is still up when the timer ends. The timer runs in
        // real time because the panel has just stopped game time.
        if (AdsManager* me = self.Get())
            me->fakeCloseVisible = me->fakeShowing;
    }, true, this);
}

void AdsManager::CloseIntersFake_OnClick() {
    Record("CloseIntersFake_OnClick");
    HideMRec();
    _timeCloseAds = Now();
    // Without an open panel the call only hides the rectangle and restarts the capping. The time
    // scale must not be touched then, as someone else may be holding it at 0.
    if (!fakeShowing)
        return;
    fakeShowing = false;
    fakeCloseVisible = false;
    // Give back the time scale the panel took, unless someone changed it meanwhile.
    if (eng::Time::timeScale() == 0.0f)
        eng::Time::SetTimeScale(timeScaleBeforeFake);
    RunEvents::Post("ad_panel", {{"network", "fallback"}, {"format", "interstitial"}, {"state", "closed"}});
}

// --- banners and medium rectangle -----------------------------------------------------------------------

void AdsManager::ShowBanner() {
    Record("ShowBanner");
    ShowMaxBannerNow();
}
void AdsManager::ShowMaxBannerNow() {
    // The common gate for the MAX banner: the other methods show it through here, so a new
    // condition belongs in this line.
    if (enabledAds && !_isShowLoadingAOA && !IsRemoveAds() && AdsRemote::Bool(EnumRemoteVarible::banner_ad_on_off, true))
        MaxSdk::ShowBanner(Keys::Get().bannerUnit);
}
void AdsManager::ShowBanner(BannerPosition viewPosition) {
    Record("ShowBanner " + std::to_string(static_cast<int>(viewPosition)));
    if (enabledAds && !_isShowLoadingAOA)
        ShowMaxBannerNow();
}
void AdsManager::HideBanner() {
    Record("HideBanner");
    MaxSdk::HideBanner(Keys::Get().bannerUnit);
}
void AdsManager::HideAllBanner() {
    Record("HideAllBanner");
    combinedRunning = false;
    // Makes the pending timer of ShowCombineBanner out of date. Without it, a timer that fires
    // after a new collapsible banner has started could end that one early.
    ++combinedSerial;
    MaxSdk::HideBanner(Keys::Get().bannerUnit);
    if (AdmobManager* admob = AdmobManager::Instance())
        admob->DestroyBanner();
}
void AdsManager::ShowOnlyMaxBanner() {
    Record("ShowOnlyMaxBanner");
    // The Google banner goes first, so the two are not shown together.
    if (AdmobManager* admob = AdmobManager::Instance())
        admob->DestroyBanner();
    ShowMaxBannerNow();
}

void AdsManager::ShowCombineBanner(float delay) {
    std::ostringstream text;
    text << "ShowCombineBanner " << delay;
    Record(text.str());
    // Refused until combineBannerCapping seconds have been counted since the last accepted call;
    // ResetCombineBannerTimeCounter lets the next call through at once.
    if (!enabledAds || _isShowLoadingAOA || showCombineBannerCounter < combineBannerCapping)
        return;
    showCombineBannerCounter = 0;
    // Marks this showing. If calls 4 and 5 overlap, the timer of 4 finds combinedSerial at 5 and
    // does nothing, and the timer of 5 swaps the banners.
    const long long mine = ++combinedSerial;
    combinedRunning = true;
    const float wait = static_cast<float>(AdsRemote::Long(EnumRemoteVarible::time_auto_hide_collap_banner, 20));
    if (AdmobManager* admob = AdmobManager::Instance())
        admob->ShowBannerNoRefresh();
    eng::Handle<AdsManager> self(this);
    // Real time: a popup holding the time scale at 0 must not keep the collapsible banner up for good.
    eng::Timers::Delay(wait, [self, mine] {
        if (AdsManager* me = self.Get())
            me->CombinedBannerDone(mine);
    }, true, this);
}

void AdsManager::CombinedBannerDone(long long serial) {
    // Also stops a timer whose banner was hidden in the meantime, which would otherwise put a MAX
    // banner on a screen that asked for none.
    if (serial != combinedSerial || !combinedRunning)
        return;
    combinedRunning = false;
    if (AdmobManager* admob = AdmobManager::Instance())
        admob->DestroyBanner();
    ShowMaxBannerNow();
}

void AdsManager::ShowMRec() {
    Record("ShowMRec");
    if (enabledAds && !IsRemoveAds() && AdsRemote::Bool(EnumRemoteVarible::mrec_ad_on_off, true)) {
        MaxSdk::ShowMRec(MrecAdUnitId());
        mrecShown = true;
    }
}
void AdsManager::ShowMRec(eng::Vec2 pixelPosition) {
    Record("ShowMRec " + std::to_string(pixelPosition.x) + "," + std::to_string(pixelPosition.y));
    ShowMRec();
}
void AdsManager::ShowMRec(AdViewPosition viewPosition) {
    Record("ShowMRec " + std::to_string(static_cast<int>(viewPosition)));
    ShowMRec();
}
eng::Vec2 AdsManager::GetMRecPixelSize() const {
    // The rectangle is 300 by 250 density-independent units: a density of 2 gives 600 by 500
    // pixels.
    const float d = MaxSdk::GetScreenDensity();
    return {300.0f * d, 250.0f * d};
}
void AdsManager::HideMRec() {
    Record("HideMRec");
    MaxSdk::HideMRec(MrecAdUnitId());
    mrecShown = false;
}
void AdsManager::HideAllMrecBA() {
    Record("HideAllMrecBA");
    MaxSdk::HideMRec(MrecAdUnitId());
    mrecShown = false;
    combinedRunning = false;
    // As in HideAllBanner, a timer still waiting must not bring the MAX banner back after
    // everything was hidden.
    ++combinedSerial;
    MaxSdk::HideBanner(Keys::Get().bannerUnit);
    if (AdmobManager* admob = AdmobManager::Instance())
        admob->DestroyBanner();
}
void AdsManager::ResetCombineBannerTimeCounter() {
    // Sets the counter to exactly the limit, which passes because ShowCombineBanner refuses only
    // values below it.
    showCombineBannerCounter = combineBannerCapping;
}
void AdsManager::InitializeBannerAds() {
    Record("InitializeBannerAds");
    eng::Handle<AdsManager> self(this);
    eng::Timers::Invoke(this, "LoadBanner", 0.5f, [self] {
        if (AdsManager* me = self.Get())
            me->LoadBanner();
    });
}
void AdsManager::InitializeMRecAds() {
    Record("InitializeMRecAds");
    eng::Handle<AdsManager> self(this);
    // Subscribed without a guard of its own, relying on OnSdkInitialized to prepare formats once.
    // ShowIntersFake needs the flag set here before it opens the panel.
    MaxSdk::Events().MRec.OnAdLoadedEvent.push_back([self](const std::string&, const MaxSdk::AdInfo&) {
        if (AdsManager* me = self.Get())
            me->_isMrecLoaded = true;
    });
    eng::Timers::Invoke(this, "LoadMREC", 0.5f, [self] {
        if (AdsManager* me = self.Get())
            me->LoadMREC();
    });
}
void AdsManager::LoadBanner() {
    Record("LoadBanner");
    if (!enabledAds || Keys::Get().bannerUnit.empty())
        return;
    MaxSdk::CreateBanner(Keys::Get().bannerUnit);
    // Showing goes through the normal gate, so remove-ads or the remote switch can leave the
    // banner created but hidden.
    if (_isShowBannerOnLoad)
        ShowBanner(_defaultBannerPosition);
}
void AdsManager::LoadMREC() {
    Record("LoadMREC");
    const std::string unit = MrecAdUnitId();
    if (!unit.empty())
        MaxSdk::CreateMRec(unit);
}
std::string AdsManager::MrecAdUnitId() const {
    // The test unit wins over the remote one. With no remote unit the result is empty, and
    // LoadMREC then creates nothing.
    if (mrecIsTestAds)
        return mrecIdTest;
    return AdsRemote::Unit(EnumRemoteVarible::MREC_AD_UNIT_ID, "desktop-mrec").value_or("");
}

// --- app-open -------------------------------------------------------------------------------------------

void AdsManager::ShowAOA(bool isFirstTime) {
    Record(std::string("ShowAOA ") + (isFirstTime ? "true" : "false"));
    // The remote switch and remove-ads hold here too, not only before the load.
    if (!enabledAOA || IsRemoveAds() || !AdsRemote::Bool(EnumRemoteVarible::open_ad_on_off, true))
        return;
    // The first offer of a session depends on the launch count alone; later ones must wait out the
    // remote capping since the last close.
    if (isFirstTime) {
        if (CountOpenGame() <= 0)
            return;
    } else if (TimeCloseAOA) {
        // With a capping of 15, a return 10 seconds after the last app-open closed shows nothing,
        // and one after 15 seconds may. If none has closed yet there is no wait.
        const double since = std::chrono::duration<double>(AdsClock::Utc() - *TimeCloseAOA).count();
        if (since < static_cast<double>(AdsRemote::Long(EnumRemoteVarible::open_ad_capping_time, 15)))
            return;
    }
    if (AdmobAOAManager* aoa = AdmobAOAManager::I())
        aoa->ShowAd();
}

bool AdsManager::IsAppOpenAdReady() const {
    // A script can claim readiness; without that claim the real manager is asked, and a missing
    // manager counts as not ready.
    if (scripted && script.appOpenReady)
        return true;
    AdmobAOAManager* aoa = AdmobAOAManager::I();
    return aoa && aoa->IsReadyToShow();
}

bool AdsManager::IsCanShowAOA() const {
    // _isCanShowAOAWhenBackToGame is false while an interstitial shown from here is up, so coming
    // back from it does not count as returning to the game.
    return AdsRemote::Bool(EnumRemoteVarible::open_ad_on_off, true) && !IsRemoveAds() && _isCanShowAOAWhenBackToGame &&
           enabledAOA;
}

void AdsManager::OnApplicationPause(bool paused) {
    eng::Log::Error(Yes(paused));
    const DateTime now = AdsClock::Utc();
    if (paused) {
        _timeStartPause = now;
        return;
    }
    const double pauseNeeded = static_cast<double>(AdsRemote::Long(EnumRemoteVarible::time_pause_to_show_AOA, 5));
    // With 5 seconds needed, leaving at 12:00:00 and returning at 12:00:04 is too short, and
    // 12:00:05 is enough. A resume with no recorded pause counts as long enough.
    const bool pauseEnough =
        !_timeStartPause || std::chrono::duration<double>(now - *_timeStartPause).count() >= pauseNeeded;
    const float capping = static_cast<float>(AdsRemote::Long(EnumRemoteVarible::inter_ad_capping_time, 30));
    const bool enoughInterCapping = Now() >= _timeCloseAds + capping;
    eng::Log::Error(std::string("AOA CAN SHOW ADS: ") + Yes(IsCanShowAOA()));
    eng::Log::Error(std::string("AOA isPauseEnough: ") + Yes(pauseEnough));
    eng::Log::Error(std::string("AOA isEnoughInterCapping: ") + Yes(enoughInterCapping));
    eng::Log::Error(std::string("AOA _isShowLoadingAOA: ") + Yes(_isShowLoadingAOA));
    // The offer is handed to a callback and not shown directly; with no callback set, a resume
    // offers nothing.
    if (IsCanShowAOA() && pauseEnough && !_isShowLoadingAOA && onResumeOfferLoading)
        RunSafely(onResumeOfferLoading, "app-open offer on resume");
    // Each resume restarts the interstitial capping: back at 300 with a capping of 30, the next
    // capped interstitial waits until 330.
    _timeCloseAds = Now();
}

// --- frame work and the scripted mode -------------------------------------------------------------------

void AdsManager::Update() {
    // Game time, so the wait between collapsible banners stands still while the time scale is 0.
    showCombineBannerCounter += eng::Time::deltaTime();
    // Real frame time, so loads and open advertisements move on even while the fallback panel has
    // stopped the game.
    AdNetworks::Tick(eng::Time::unscaledDeltaTime());
}

bool AdsManager::IsShowing() const {
    return AdNetworks::Screen().fullScreen.has_value() || fakeShowing;
}

void AdsManager::CloseShowing() {
    if (fakeShowing)
        CloseIntersFake_OnClick();
    AdNetworks::CloseFullScreen(true);
}

void AdsManager::UseScript(const Script& s) {
    // Only the first of several UseScript calls saves the switch. A later one would save the true
    // forced below, and EndScript could not restore the real value.
    if (!scripted)
        enabledBeforeScript = enabledAds;
    scripted = true;
    script = s;
    scriptGates = s.gates;
    enabledAds = true;
    _typeAds |= static_cast<int>(TypeAds::Inters) | static_cast<int>(TypeAds::Rewarded);
    // Works on a copy of the current settings and writes it back, so the values not named here are
    // kept.
    AdNetworks::Settings settings = AdNetworks::Get();
    settings.max.showFrames = s.showFrames;
    settings.max.autoClose = !s.rewardWithoutClose;
    settings.max.showFailure = 0;
    AdNetworks::SetSettings(settings);
    MaxSdk::SetAlwaysReady(!s.noFill);
    // Handlers are otherwise added on the network's start, which a scripted run may not have gone
    // through. The guards inside make this harmless when they are already there.
    SubscribeInterstitial();
    SubscribeRewarded();
}

void AdsManager::EndScript() {
    CloseShowing();
    // The level, remote and capping checks apply again from here, whatever scriptGates still
    // holds.
    scripted = false;
    enabledAds = enabledBeforeScript;
    MaxSdk::SetAlwaysReady(false);
}

namespace {
// Registration happens as this constant is initialized; its value is not read here. The quoted
// names identify the fields from outside the code, so renaming a member should leave its text
// unchanged.
const bool registered = eng::RegisterComponent<AdsManager>("AdsManager")
                            .Field("enabledAds", &AdsManager::enabledAds)
                            .Field("enabledAOA", &AdsManager::enabledAOA)
                            .Field("enabledMaxSdkDebuger", &AdsManager::enabledMaxSdkDebuger)
                            .Field("_typeAds", &AdsManager::_typeAds)
                            .Field("_isShowBannerOnLoad", &AdsManager::_isShowBannerOnLoad)
                            .Field("mrecIsTestAds", &AdsManager::mrecIsTestAds)
                            .Field("mrecIdTest", &AdsManager::mrecIdTest)
                            .Field("_isShowMRECWhenIntersFailed", &AdsManager::_isShowMRECWhenIntersFailed)
                            .Field("_isUseAdmobIntersBackFill", &AdsManager::_isUseAdmobIntersBackFill)
                            .Field("_isUseAdmobRewardBackFill", &AdsManager::_isUseAdmobRewardBackFill)
                            .Field("combineBannerCapping", &AdsManager::combineBannerCapping)
                            .Field("_timeDelayShowBtnCloseIntersFake",
                                   &AdsManager::_timeDelayShowBtnCloseIntersFake)
                            .Done();
} // namespace
