/*
 * Simulates two advertising networks and a consent service for the desktop, with outcomes set by a
 * settings file and a seeded random stream. Requests are counted, their outcome is drawn, and the
 * answer arrives through Later on the main thread. Full-screen advertisements share one panel in
 * the screen state: showing it pauses the engine, Tick counts it down, and closing it resumes the
 * engine and informs the network that opened it. Tick has to be called regularly for a countdown
 * to end. Resetting drops answers still on their way.
 */
#include "game/_Orrin3rd/Sdk/AdNetworks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/MainThread.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <atomic>
#include <mutex>
#include <random>
#include <set>

namespace AdNetworks {

namespace {

constexpr const char* kSettingsFile = "ads-sdk.json";

// Guards the settings and the random stream; the screen state and the networks' own states are
// used without it. It is not recursive, so code holding it must not call Get or Draw.
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

// Empty until the first Get, which reads the file; SetSettings can fill it earlier, and the file
// is then not read.
std::optional<Settings>& Current() {
    static std::optional<Settings> s;
    return s;
}

std::mt19937& Stream() {
    // The seed 1 is only a starting value: the settings' seed replaces it whenever settings are
    // read or set.
    static std::mt19937 stream(1);
    return stream;
}

/// Bumped at every Reset: a load finishing after it is dropped.
std::atomic<int> generation{0};

// Each key falls back to the value already in `n`, so a file needs to name only what it changes. A
// value of the wrong type throws and is caught in ReadFile.
void ReadNetwork(const Sdk::Json& j, Network& n) {
    if (!j.is_object())
        return;
    n.fill = j.value("fill", n.fill);
    n.latencySeconds = j.value("latencySeconds", n.latencySeconds);
    n.loadFailure = j.value("loadFailure", n.loadFailure);
    n.showFailure = j.value("showFailure", n.showFailure);
    n.revenue = j.value("revenue", n.revenue);
    n.showSeconds = j.value("showSeconds", n.showSeconds);
    n.autoClose = j.value("autoClose", n.autoClose);
    n.showFrames = j.value("showFrames", n.showFrames);
    n.networkName = j.value("networkName", n.networkName);
}

Settings ReadFile() {
    Settings s;
    const std::optional<Sdk::Json> file = Sdk::ReadJsonFile(kSettingsFile);
    if (!file)
        return s;
    // Sections are read in order and an exception skips the rest. A text for "fill" under
    // "google", for instance, keeps the "max" values already read but leaves consent and seed at
    // their defaults.
    try {
        if (file->contains("max"))
            ReadNetwork((*file)["max"], s.max);
        if (file->contains("google"))
            ReadNetwork((*file)["google"], s.google);
        if (file->contains("consent") && (*file)["consent"].is_object()) {
            const Sdk::Json& c = (*file)["consent"];
            s.consent.status = c.value("status", s.consent.status);
            s.consent.updateError = c.value("updateError", s.consent.updateError);
            s.consent.formError = c.value("formError", s.consent.formError);
            s.consent.formAnswer = c.value("formAnswer", s.consent.formAnswer);
            s.consent.formSeconds = c.value("formSeconds", s.consent.formSeconds);
            s.consent.privacyOptionsRequired = c.value("privacyOptionsRequired", s.consent.privacyOptionsRequired);
        }
        s.seed = file->value("seed", s.seed);
        s.googleInitSeconds = file->value("googleInitSeconds", s.googleInitSeconds);
        s.googleInitFails = file->value("googleInitFails", s.googleInitFails);
        s.nativeHeadline = file->value("nativeHeadline", s.nativeHeadline);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("AdNetworks: ") + kSettingsFile + " has a value of the wrong kind (" + e.what() +
                        "); the defaults are used for the rest");
    }
    return s;
}

ScreenState& TheScreen() {
    static ScreenState screen;
    return screen;
}

void SetAppPaused(bool paused) {
    // With no engine running there is nothing to pause, and the advertisement goes on as usual.
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Pause(paused);
}

void FinishCountdown(FullScreen& ad) {
    // The reward comes when the countdown ends, before the panel can be closed normally;
    // `rewardGiven` keeps it to once per panel.
    if (ad.format == "rewarded" && !ad.rewardGiven) {
        ad.rewardGiven = true;
        if (ad.onReward) {
            auto reward = ad.onReward; // the handler may close the advertisement
            reward();
        }
    }
    // `ad` refers to the panel in the screen state, which the reward handler may have closed, so
    // the state is looked at afresh and `ad` is not used below.
    if (!TheScreen().fullScreen)
        return;
    TheScreen().fullScreen->closeVisible = true;
    const Network& net = TheScreen().fullScreen->network == "max" ? Get().max : Get().google;
    if (net.autoClose)
        CloseFullScreen(true);
}

} // namespace

const Settings& Get() {
    std::lock_guard lock(Mutex());
    if (!Current()) {
        Current() = ReadFile();
        // Seeding together with the first read makes the draws repeatable for a given seed and
        // order of requests.
        Stream().seed(Current()->seed);
    }
    return *Current();
}

void SetSettings(const Settings& settings) {
    std::lock_guard lock(Mutex());
    Current() = settings;
    Stream().seed(settings.seed);
}

double Draw() {
    // Makes sure the stream has been seeded. It must come before the lock, because Get takes the
    // same mutex.
    Get();
    std::lock_guard lock(Mutex());
    return std::uniform_real_distribution<double>(0.0, 1.0)(Stream());
}

// Returns an empty text for success. With loadFailure 0.2 and fill 0.9, a first draw of 0.15 gives
// "network error"; a first draw of 0.5 passes and a second of 0.95 gives "no fill". Settings that
// leave no chance of failure draw nothing, so they do not advance the stream.
std::string LoadOutcome(const Network& network) {
    if (network.loadFailure > 0 && Draw() < network.loadFailure)
        return "network error";
    if (network.fill < 1.0 && Draw() >= network.fill)
        return "no fill";
    return {};
}

ScreenState& Screen() {
    return TheScreen();
}

void ShowFullScreen(FullScreen ad) {
    // Posted before the move, which empties `ad`. Both networks check that no panel is up before
    // they call this, since a panel already there would be replaced without its closed handler.
    RunEvents::Post("ad_panel", {{"network", ad.network}, {"format", ad.format}, {"state", "shown"}});
    TheScreen().fullScreen = std::move(ad);
    // A full-screen advertisement takes the application over: the game sees a pause until it closes.
    SetAppPaused(true);
}

// Advances the countdown by one call. A positive `framesLeft` counts calls, so 3 ends on the
// third; a negative one selects `secondsLeft` instead. Zero matches neither branch, which is why
// the show functions turn 0 into 1.
void Tick(double realSeconds) {
    auto& fs = TheScreen().fullScreen;
    if (!fs || fs->closeVisible)
        return;
    bool done = false;
    if (fs->framesLeft > 0)
        done = --fs->framesLeft == 0;
    else if (fs->framesLeft < 0) {
        fs->secondsLeft -= realSeconds;
        done = fs->secondsLeft <= 0;
    }
    if (done)
        FinishCountdown(*fs);
}

// Closes the panel once its close button is visible, or at any time with `force`; a rewarded panel
// forced shut before its countdown ends gives no reward. Returns false when nothing was closed.
bool CloseFullScreen(bool force) {
    auto& fs = TheScreen().fullScreen;
    if (!fs || (!fs->closeVisible && !force))
        return false;
    // The panel is taken out of the state before any handler runs, so the closed handler finds the
    // screen free and may show the next advertisement.
    FullScreen ad = std::move(*fs);
    fs.reset();
    RunEvents::Post("ad_panel", {{"network", ad.network}, {"format", ad.format}, {"state", "closed"},
                                 {"rewarded", ad.rewardGiven}});
    // Resuming must come before the closed handler: if that handler opens another panel, its pause
    // would otherwise be undone here.
    SetAppPaused(false);
    if (ad.onClosed)
        ad.onClosed();
    return true;
}

void AttachToEngine() {}

void Reset() {
    {
        // The lock ends with this block, so ResetState runs without holding it.
        std::lock_guard lock(Mutex());
        Current() = ReadFile();
        Stream().seed(Current()->seed);
    }
    ResetState();
}

// Clears the screen and all three services but keeps the settings and the position in the random
// stream. The panel's closed handler is not called.
void ResetState() {
    ++generation;
    // The panel is dropped without CloseFullScreen, so the pause it caused has to be lifted here.
    if (TheScreen().fullScreen)
        SetAppPaused(false);
    TheScreen() = {};
    MaxSdk::Reset();
    GoogleMobileAds::Reset();
    GoogleUmp::ResetConsent();
}

/// Runs `job` on the main thread after `seconds` on the stand-ins' thread, unless Reset came in between.
void Later(double seconds, std::function<void()> job) {
    // The number is taken when the job is requested and compared on the main thread just before it
    // runs, so a reset that comes after the delay but before the posted job still cancels it.
    const int mine = generation;
    Sdk::Worker::After(seconds, [mine, job = std::move(job)]() mutable {
        eng::MainThread::Post([mine, job = std::move(job)] {
            if (mine == generation)
                job();
        });
    });
}

} // namespace AdNetworks

// --- the mediation network ------------------------------------------------------------------------------

namespace MaxSdk {

namespace {
// For each full-screen format a unit is either loading, ready or in neither set: loading ends
// before ready begins, and a ready unit is not loaded again.
struct State {
    bool initialized = false;
    bool starting = false;
    std::set<std::string> interstitials, rewardeds, loadingInters, loadingRewarded;
    bool bannerCreated = false, mrecCreated = false;
    bool alwaysReady = false;
    Calls calls;
};
State& S() {
    static State s;
    return s;
}
Callbacks& Cb() {
    static Callbacks cb;
    return cb;
}

template <class Handlers, class... Args> void Raise(const Handlers& handlers, Args&&... args) {
    // A copy: a handler may subscribe or unsubscribe.
    const auto copy = handlers;
    // The arguments are passed on without forwarding, so one handler cannot move a value away from
    // the next.
    for (const auto& h : copy)
        if (h)
            h(args...);
}

AdInfo Info(const std::string& unit, const std::string& format) {
    AdInfo info;
    info.AdUnitIdentifier = unit;
    info.NetworkName = AdNetworks::Get().max.networkName;
    info.AdFormat = format;
    info.Revenue = AdNetworks::Get().max.revenue;
    return info;
}

void LoadFullScreen(const std::string& unit, bool rewarded) {
    State& s = S();
    auto& ready = rewarded ? s.rewardeds : s.interstitials;
    auto& loading = rewarded ? s.loadingRewarded : s.loadingInters;
    // A request that comes before initialisation, or for a unit already loading or ready, ends
    // here without any event.
    if (!s.initialized || ready.count(unit) || loading.count(unit))
        return;
    loading.insert(unit);
    // Drawn at the request, not at the answer, so the use of the random stream follows the order
    // of requests and not their timing.
    const std::string outcome = AdNetworks::LoadOutcome(AdNetworks::Get().max);
    AdNetworks::Later(AdNetworks::Get().max.latencySeconds, [unit, rewarded, outcome] {
        State& st = S();
        (rewarded ? st.loadingRewarded : st.loadingInters).erase(unit);
        // The unit has left the loading set by now, so a failure handler can ask for it again
        // straight away. On success it joins the ready set before the event, so a handler already
        // finds it ready.
        FormatCallbacks& f = rewarded ? Cb().Rewarded : Cb().Interstitial;
        if (outcome.empty()) {
            (rewarded ? st.rewardeds : st.interstitials).insert(unit);
            Raise(f.OnAdLoadedEvent, unit, Info(unit, rewarded ? "REWARDED" : "INTER"));
        } else {
            Raise(f.OnAdLoadFailedEvent, unit, ErrorInfo{outcome == "no fill" ? 204 : -1, outcome});
        }
    });
}

void ShowFull(const std::string& unit, bool rewarded) {
    State& s = S();
    FormatCallbacks& f = rewarded ? Cb().Rewarded : Cb().Interstitial;
    const AdInfo info = Info(unit, rewarded ? "REWARDED" : "INTER");
    auto& ready = rewarded ? s.rewardeds : s.interstitials;
    // A refusal because another panel is up leaves the unit in the ready set, to be shown later.
    if ((!ready.count(unit) && !s.alwaysReady) || AdNetworks::Screen().fullScreen) {
        Raise(f.OnAdDisplayFailedEvent, unit, ErrorInfo{-23, "not ready"}, info);
        return;
    }
    // The unit is used up before the failure draw, so a display that fails also needs a new load.
    ready.erase(unit);
    const double showFailure = AdNetworks::Get().max.showFailure;
    if (showFailure > 0 && AdNetworks::Draw() < showFailure) {
        Raise(f.OnAdDisplayFailedEvent, unit, ErrorInfo{-5, "failed to display"}, info);
        return;
    }
    AdNetworks::FullScreen ad;
    ad.network = "max";
    ad.format = rewarded ? "rewarded" : "interstitial";
    ad.unit = unit;
    ad.secondsLeft = AdNetworks::Get().max.showSeconds;
    ad.framesLeft = AdNetworks::Get().max.showFrames;
    if (rewarded)
        ad.onReward = [unit, info] { Raise(Cb().Rewarded.OnAdReceivedRewardEvent, unit, info); };
    // The handlers are looked up when the panel closes, so one subscribed while it is up is called
    // too.
    ad.onClosed = [unit, info, rewarded] {
        Raise((rewarded ? Cb().Rewarded : Cb().Interstitial).OnAdHiddenEvent, unit, info);
    };
    // Displayed and paid come as the panel opens, before any countdown.
    const bool immediate = ad.framesLeft == 0;
    if (immediate)
        ad.framesLeft = 1; // shown first, counted out right after the displayed events
    AdNetworks::ShowFullScreen(std::move(ad));
    Raise(f.OnAdDisplayedEvent, unit, info);
    Raise(f.OnAdRevenuePaidEvent, unit, info);
    // With showFrames 0 the panel opens with one frame left, the displayed and paid events go out,
    // and this call takes 1 to 0: the reward follows, and with autoClose the hidden event as well.
    if (immediate)
        AdNetworks::Tick(0);
}
} // namespace

Callbacks& Events() {
    return Cb();
}

void SetSdkKey(const std::string& key) {
    // Only whether a key was given is recorded; the key itself is not stored.
    S().calls.keySet = !key.empty(); // kept only to hand to the network: never logged
}

void SetUserId(const std::string& id) {
    S().calls.userId = id;
}

void InitializeSdk() {
    State& s = S();
    ++s.calls.initializeSdk;
    eng::Log::Info("MaxSdk: starting");
    // The flag is set before the event, so a handler can load at once; full-screen loads and view
    // creation before that point are ignored.
    AdNetworks::Later(0.1, [] {
        S().initialized = true;
        Raise(Cb().OnSdkInitializedEvent);
    });
}

bool IsInitialized() {
    return S().initialized;
}

void ShowMediationDebugger() {
    eng::Log::Info("MaxSdk: the mediation debugger has nothing to show on the desktop");
}

bool IsInterstitialReady(const std::string& unit) {
    // Nothing counts as ready while a full-screen panel is up, even with `alwaysReady`.
    return S().initialized && (S().alwaysReady || S().interstitials.count(unit)) && !AdNetworks::Screen().fullScreen;
}

void LoadInterstitial(const std::string& unit) {
    // Counts requests, including those LoadFullScreen then ignores.
    ++S().calls.interstitialLoads;
    LoadFullScreen(unit, false);
}

void ShowInterstitial(const std::string& unit) {
    ShowFull(unit, false);
}

bool IsRewardedAdReady(const std::string& unit) {
    return S().initialized && (S().alwaysReady || S().rewardeds.count(unit)) && !AdNetworks::Screen().fullScreen;
}

void LoadRewardedAd(const std::string& unit) {
    ++S().calls.rewardedLoads;
    LoadFullScreen(unit, true);
}

void ShowRewardedAd(const std::string& unit) {
    ShowFull(unit, true);
}

namespace {
// Views take no failure draw: each request reports loaded and paid after the latency.
void LoadView(const std::string& unit, bool mrec) {
    AdNetworks::Later(AdNetworks::Get().max.latencySeconds, [unit, mrec] {
        FormatCallbacks& f = mrec ? Cb().MRec : Cb().Banner;
        const AdInfo info = Info(unit, mrec ? "MREC" : "BANNER");
        Raise(f.OnAdLoadedEvent, unit, info);
        Raise(f.OnAdRevenuePaidEvent, unit, info);
    });
}
} // namespace

void CreateBanner(const std::string& unit) {
    if (!S().initialized)
        return;
    S().bannerCreated = true;
    LoadView(unit, false);
}

void ShowBanner(const std::string&) {
    // There is one banner flag for the whole screen, so the unit plays no part. Hiding keeps the
    // banner created, and it can be shown again without another load.
    if (S().bannerCreated)
        AdNetworks::Screen().banner = true;
}

void HideBanner(const std::string&) {
    AdNetworks::Screen().banner = false;
}

void CreateMRec(const std::string& unit) {
    if (!S().initialized || unit.empty())
        return;
    S().mrecCreated = true;
    LoadView(unit, true);
}

void ShowMRec(const std::string&) {
    if (S().mrecCreated)
        AdNetworks::Screen().mrec = true;
}

void HideMRec(const std::string&) {
    AdNetworks::Screen().mrec = false;
}

float GetScreenDensity() {
    return 1.0f;
}

const Calls& GetCalls() {
    return S().calls;
}

void SetAlwaysReady(bool on) {
    S().alwaysReady = on;
    // Turning the option off again does not undo the initialisation.
    if (on)
        S().initialized = true;
}

// The subscriptions go too, so listeners have to subscribe again after a reset.
void Reset() {
    S() = {};
    Cb() = {};
}

} // namespace MaxSdk

// --- the Google network ---------------------------------------------------------------------------------

namespace GoogleMobileAds {

namespace {
struct State {
    bool initialized = false;
    Calls calls;
    // Weak pointers, so this list does not keep a view alive once its owner lets go.
    std::vector<std::weak_ptr<BannerView>> banners;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void Initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> callback) {
    ++S().calls.initializes;
    AdNetworks::Later(AdNetworks::Get().googleInitSeconds, [callback] {
        // A failed start is reported as an empty optional, a successful one as a map of adapter
        // states.
        if (AdNetworks::Get().googleInitFails) {
            callback(std::nullopt);
            return;
        }
        S().initialized = true;
        callback(std::map<std::string, std::string>{{"GADMobileAds", "Ready"}, {"DesktopStandIn", "Ready"}});
    });
}

void SetTestDeviceIds(const std::vector<std::string>& ids) {
    S().calls.testDeviceIds = ids;
}

void Load(const std::string& format, const std::string& unit, std::function<void(AdPtr, const std::string&)> callback) {
    if (format == "interstitial")
        ++S().calls.interstitialLoads;
    else if (format == "rewarded")
        ++S().calls.rewardedLoads;
    else
        ++S().calls.appOpenLoads;
    if (unit.empty()) {
        // Even this immediate failure goes through Later, so the callback does not run inside the
        // call that requested the load.
        AdNetworks::Later(0, [callback] { callback(nullptr, "no ad unit"); });
        return;
    }
    const std::string outcome = AdNetworks::LoadOutcome(AdNetworks::Get().google);
    AdNetworks::Later(AdNetworks::Get().google.latencySeconds, [format, unit, outcome, callback] {
        if (!outcome.empty()) {
            callback(nullptr, outcome);
            return;
        }
        // The callback receives the only owning pointer, so it must keep it for the advertisement
        // to last.
        auto ad = std::make_shared<FullScreenAd>();
        ad->format = format;
        ad->unit = unit;
        callback(ad, {});
    });
}

void FullScreenAd::Show(std::function<void()> onReward) {
    const double showFailure = AdNetworks::Get().google.showFailure;
    // The random draw comes last, so an advertisement that could not be shown anyway does not
    // advance the stream. A failed draw leaves `shown` false.
    if (!CanShowAd() || AdNetworks::Screen().fullScreen || (showFailure > 0 && AdNetworks::Draw() < showFailure)) {
        if (OnAdFullScreenContentFailed)
            OnAdFullScreenContentFailed(shown ? "already shown" : destroyed ? "destroyed" : "failed to open");
        return;
    }
    shown = true;
    AdNetworks::FullScreen panel;
    panel.network = "google";
    panel.format = format;
    panel.unit = unit;
    panel.secondsLeft = AdNetworks::Get().google.showSeconds;
    panel.framesLeft = AdNetworks::Get().google.showFrames;
    panel.onReward = std::move(onReward);
    // The advertisement may be destroyed by its own closed handler: the panel holds what it needs.
    auto closed = OnAdFullScreenContentClosed;
    panel.onClosed = [closed] {
        if (closed)
            closed();
    };
    const bool immediate = panel.framesLeft == 0;
    if (immediate)
        panel.framesLeft = 1;
    AdNetworks::ShowFullScreen(std::move(panel));
    if (OnAdFullScreenContentOpened)
        OnAdFullScreenContentOpened();
    if (OnAdImpressionRecorded)
        OnAdImpressionRecorded();
    // The amount is passed in millionths: revenue 0.25 becomes 250000.
    if (OnAdPaid)
        OnAdPaid(static_cast<long long>(AdNetworks::Get().google.revenue * 1e6), "USD");
    if (immediate)
        AdNetworks::Tick(0);
}

std::shared_ptr<BannerView> CreateBannerView(const std::string& unit) {
    auto view = std::make_shared<BannerView>();
    view->unit = unit;
    S().banners.push_back(view);
    return view;
}

void BannerView::LoadAd(bool collapsibleRequest) {
    ++S().calls.bannerLoads;
    collapsible = collapsibleRequest;
    const std::string outcome = unit.empty() ? "no ad unit" : AdNetworks::LoadOutcome(AdNetworks::Get().google);
    // The view may be destroyed before the network answers: the answer then goes nowhere.
    std::weak_ptr<BannerView> self;
    // Finds the shared owner of this view, as the delayed answer cannot rely on `this`. A view
    // that is not in the list, such as one made before a reset, gets no answer.
    for (auto& b : S().banners)
        if (b.lock().get() == this)
            self = b;
    AdNetworks::Later(AdNetworks::Get().google.latencySeconds, [self, outcome] {
        auto view = self.lock();
        if (!view || view->destroyed)
            return;
        if (outcome.empty()) {
            if (view->OnBannerAdLoaded)
                view->OnBannerAdLoaded();
        } else if (view->OnBannerAdLoadFailed) {
            view->OnBannerAdLoadFailed(outcome);
        }
    });
}

void BannerView::Show() {
    if (destroyed)
        return;
    visible = true;
    // All views share this one place on the screen; it is expanded only if the view's latest
    // LoadAd asked for a collapsible one.
    AdNetworks::Screen().collapsible = true;
    AdNetworks::Screen().collapsibleExpanded = collapsible;
}

void BannerView::Hide() {
    visible = false;
    AdNetworks::Screen().collapsible = false;
}

void BannerView::Destroy() {
    // Only a visible view clears the place, so destroying a hidden one does not remove a banner
    // shown by another view.
    if (visible)
        AdNetworks::Screen().collapsible = false;
    visible = false;
    destroyed = true;
}

void LoadNative(const std::string& unit, std::function<void(std::optional<NativeAd>, const std::string&)> cb) {
    ++S().calls.nativeLoads;
    // A missing unit skips the draw but still answers after the normal latency.
    const std::string outcome = unit.empty() ? "no ad unit" : AdNetworks::LoadOutcome(AdNetworks::Get().google);
    AdNetworks::Later(AdNetworks::Get().google.latencySeconds, [outcome, cb] {
        if (!outcome.empty()) {
            cb(std::nullopt, outcome);
            return;
        }
        NativeAd ad;
        ad.headline = AdNetworks::Get().nativeHeadline;
        ad.body = "A stand-in advertisement of the desktop build.";
        ad.callToAction = "Install";
        ad.advertiser = "Desktop Stand-in Studio";
        cb(ad, {});
    });
}

const Calls& GetCalls() {
    return S().calls;
}

void Reset() {
    S() = {};
}

} // namespace GoogleMobileAds

// --- the consent service --------------------------------------------------------------------------------

namespace GoogleUmp {

namespace {
struct State {
    std::optional<std::string> status; // unset: the settings' stored status
    Calls calls;
    // Holds the callback while a form is on screen, and so also tells whether one is.
    std::function<void(const std::string&)> pendingForm;
    bool privacyRequired = false;
};
State& S() {
    static State s;
    return s;
}
void FormDone(bool privacy) {
    State& s = S();
    // Both the timer and AnswerForm end up here; when no form is waiting, the call does nothing.
    if (!s.pendingForm)
        return;
    auto cb = std::move(s.pendingForm);
    // Cleared explicitly, because a moved-from function has no guaranteed state. Doing so before
    // the callback runs lets it open another form.
    s.pendingForm = nullptr;
    AdNetworks::Screen().consentForm = false;
    AdNetworks::Screen().privacyForm = false;
    const AdNetworks::Consent& c = AdNetworks::Get().consent;
    // Only a consent form without an error changes the status: the answer "consent" gives
    // "Obtained", any other gives "Required", which keeps advertisements off.
    if (!privacy && c.formError.empty())
        s.status = c.formAnswer == "consent" ? "Obtained" : "Required";
    // Posted after the change, so the event carries the new status.
    RunEvents::Post("consent_form", {{"form", privacy ? "privacy_options" : "consent"}, {"state", "closed"},
                                     {"status", ConsentStatus()}});
    cb(c.formError);
}
void OpenForm(bool privacy, std::function<void(const std::string&)> callback) {
    State& s = S();
    if (s.pendingForm) {
        // A second form is refused at once, through its own callback, and the first stays up.
        callback("a form is already on screen");
        return;
    }
    s.pendingForm = std::move(callback);
    (privacy ? AdNetworks::Screen().privacyForm : AdNetworks::Screen().consentForm) = true;
    RunEvents::Post("consent_form", {{"form", privacy ? "privacy_options" : "consent"}, {"state", "shown"}});
    const double seconds = AdNetworks::Get().consent.formSeconds;
    // A negative formSeconds sets no timer, so the form waits for AnswerForm.
    if (seconds >= 0)
        AdNetworks::Later(seconds, [privacy] { FormDone(privacy); });
}
} // namespace

std::string ConsentStatus() {
    // Until a form has been answered the status follows the settings, including later changes to
    // them.
    return S().status.value_or(AdNetworks::Get().consent.status);
}

bool CanRequestAds() {
    const std::string status = ConsentStatus();
    // Any other status, an unfamiliar text included, counts as no permission.
    return status == "NotRequired" || status == "Obtained";
}

bool PrivacyOptionsRequired() {
    return S().privacyRequired;
}

void Update(std::function<void(const std::string&)> callback) {
    ++S().calls.updates;
    AdNetworks::Later(0.2, [callback] {
        const AdNetworks::Consent& c = AdNetworks::Get().consent;
        // An error leaves the privacy requirement as it was; on success it is set before the
        // callback, which can then read it.
        if (!c.updateError.empty()) {
            callback(c.updateError);
            return;
        }
        S().privacyRequired = c.privacyOptionsRequired;
        callback({});
    });
}

void LoadAndShowConsentFormIfRequired(std::function<void(const std::string&)> callback) {
    if (ConsentStatus() != "Required") {
        // With no form needed the callback runs inside this call; otherwise it waits until the
        // form closes.
        callback({});
        return;
    }
    ++S().calls.formsShown;
    OpenForm(false, std::move(callback));
}

void ShowPrivacyOptionsForm(std::function<void(const std::string&)> callback) {
    ++S().calls.privacyFormsShown;
    OpenForm(true, std::move(callback));
}

void AnswerForm() {
    // Only one form can be up, so the privacy flag is enough to tell which one is being answered.
    FormDone(AdNetworks::Screen().privacyForm);
}

void ResetConsent() {
    // The answered status is forgotten, so the one from the settings applies again.
    S() = {};
}

const Calls& GetCalls() {
    return S().calls;
}

} // namespace GoogleUmp

namespace AdNetworks {
void AnswerConsentForm() {
    // Answers whichever form is up, the privacy one included, with the result the settings give.
    GoogleUmp::AnswerForm();
}
} // namespace AdNetworks
