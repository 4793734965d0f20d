#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The desktop stand-ins of the advertisement networks: the mediation network (`MaxSdk`), the Google network
/// (`GoogleMobileAds`) and the consent service (`GoogleUmp`). What they do is read from "ads-sdk.json" in the
/// services folder of the data folder (docs/services.md), and tests script it through AdNetworks::SetSettings.
///
/// Threads, as with the real networks: a load finishes on the stand-ins' thread (Sdk::Worker) after its
/// latency and its callback reaches the game through the main-thread queue; full-screen callbacks (shown,
/// reward, closed) are raised on the main thread.
///
/// What shows on screen is kept in AdNetworks::Screen(): at most one full-screen advertisement (with its
/// countdown and close button), the mediation banner strip, the collapsible strip, the medium rectangle,
/// native cards and the consent dialogs. AdsOverlay draws them over the game. A full-screen advertisement
/// pauses the application (every component's OnApplicationPause(true)) while it covers it, and resumes it
/// before its closed callback.
namespace AdNetworks {

/// What one network serves.
struct Network {
    /// Chance that a load fills (0..1).
    double fill = 1.0;
    /// Seconds from a load request to its callback (frames of 1/65 s headless).
    double latencySeconds = 0.3;
    /// Chance that a load fails with an error instead of "no fill" (tried before the fill).
    double loadFailure = 0.0;
    /// Chance that a show fails to open.
    double showFailure = 0.0;
    /// Revenue of one paid impression, in USD.
    double revenue = 0.0012;
    /// Seconds of the full-screen countdown (the reward comes at its end, then the close button shows).
    double showSeconds = 5.0;
    /// Closes a full-screen advertisement by itself when its countdown ends (headless runs); otherwise the
    /// player presses its close button.
    bool autoClose = false;
    /// Counts the full-screen countdown in frames instead when >= 0 (tests, the scripted mode).
    int showFrames = -1;
    std::string networkName = "DesktopStandIn";
};

/// What the consent service says.
struct Consent {
    /// "Unknown", "NotRequired", "Required" or "Obtained": the status before the update.
    std::string status = "NotRequired";
    /// The update fails with this message (empty: it succeeds).
    std::string updateError;
    /// The consent form, when shown, ends with this error (empty: none).
    std::string formError;
    /// The form's answer: "consent" (requests allowed afterwards) or "decline".
    std::string formAnswer = "consent";
    /// Seconds the consent form stays up before the player answers it (frames headless); negative: it stays
    /// until AnswerConsentForm.
    double formSeconds = 1.0;
    /// The privacy-options entry point is required after an update or a form.
    bool privacyOptionsRequired = false;
};

struct Settings {
    Network max;
    Network google;
    Consent consent;
    /// Seed of the stand-ins' own random stream (fill, failures): the game's stream is untouched.
    unsigned seed = 1;
    /// Seconds the Google network takes to start.
    double googleInitSeconds = 0.1;
    /// The Google start reports no status (a failed start).
    bool googleInitFails = false;
    /// The native advertisement's headline (it comes from the network: markup in it must show as text).
    std::string nativeHeadline = "Balloon Bonanza";
};

/// The settings in use: "ads-sdk.json" of the services folder when it exists (read at the first use and
/// at Reset), else the defaults above.
const Settings& Get();
/// Replaces the settings (tests, tools) and reseeds the stream.
void SetSettings(const Settings& settings);
/// Reads "ads-sdk.json" again, forgets every loaded advertisement and what is on screen, and clears the
/// consent service's stored answer (tests).
void Reset();
/// The same without touching the settings (a new facade starts with fresh networks).
void ResetState();

/// One full-screen advertisement on screen.
struct FullScreen {
    std::string network; // "max" or "google"
    std::string format;  // "interstitial", "rewarded", "app_open"
    std::string unit;
    double secondsLeft = 0;
    /// Counted in frames instead of seconds when >= 0 (tests).
    int framesLeft = -1;
    bool closeVisible = false;
    bool rewardGiven = false;
    std::function<void()> onReward;
    std::function<void()> onClosed;
};

struct NativeCard {
    int id = 0;
    std::string title, body, callToAction, advertiser;
    float x = 0, y = 0, w = 0, h = 0; // where its view put it, in screen pixels (0 size: not placed)
    bool visible = false;
};

struct ScreenState {
    std::optional<FullScreen> fullScreen;
    bool banner = false;            // the mediation banner strip, bottom
    bool collapsible = false;       // the collapsible strip, bottom, taller
    bool collapsibleExpanded = false;
    bool mrec = false;              // the 300 x 250 box, centred
    bool consentForm = false;
    bool privacyForm = false;
    std::vector<NativeCard> natives;
};

ScreenState& Screen();

/// Frame work: counts the full-screen countdown down (real time, or frames when counted so); called by the
/// overlay's hook and by tests' engines through AttachToEngine.
void Tick(double realSeconds);
/// The player's press on the full-screen close button (only once it shows; `force` closes at once, as a
/// player leaving a rewarded advertisement early).
bool CloseFullScreen(bool force = false);
/// Presses the consent form's or privacy form's button.
void AnswerConsentForm();
/// Adds the per-frame hook ("ads.networks") to the current engine; idempotent.
void AttachToEngine();

/// Shows a full-screen advertisement: pauses the application and puts it on screen.
void ShowFullScreen(FullScreen ad);
/// Runs `job` on the main thread after `seconds` on the stand-ins' thread (a network finishing its work),
/// unless Reset came in between.
void Later(double seconds, std::function<void()> job);

/// The stand-ins' random draw (0..1), from their own seeded stream.
double Draw();
/// "no fill", "network error" or empty (filled), by the network's settings.
std::string LoadOutcome(const Network& network);

} // namespace AdNetworks

/// The mediation network's stand-in (interstitial, rewarded, banner, medium rectangle, paid impressions).
namespace MaxSdk {

struct AdInfo {
    std::string AdUnitIdentifier;
    std::string NetworkName;
    std::string AdFormat;
    std::string Placement;
    double Revenue = 0;
};
struct ErrorInfo {
    int Code = 0;
    std::string Message;
};

using AdHandler = std::function<void(const std::string& unit, const AdInfo& info)>;
using ErrorHandler = std::function<void(const std::string& unit, const ErrorInfo& error)>;
using FailHandler = std::function<void(const std::string& unit, const ErrorInfo& error, const AdInfo& info)>;

/// One format's events; a handler added twice runs twice, as with the real SDK's events.
struct FormatCallbacks {
    std::vector<AdHandler> OnAdLoadedEvent;
    std::vector<ErrorHandler> OnAdLoadFailedEvent;
    std::vector<AdHandler> OnAdDisplayedEvent;
    std::vector<FailHandler> OnAdDisplayFailedEvent;
    std::vector<AdHandler> OnAdClickedEvent;
    std::vector<AdHandler> OnAdHiddenEvent;
    std::vector<AdHandler> OnAdRevenuePaidEvent;
    std::vector<AdHandler> OnAdReceivedRewardEvent;
};

struct Callbacks {
    std::vector<std::function<void()>> OnSdkInitializedEvent;
    FormatCallbacks Interstitial, Rewarded, Banner, MRec, AppOpen;
};
Callbacks& Events();

void SetSdkKey(const std::string& key);
void SetUserId(const std::string& id);
/// Starts the SDK: after a short delay on the stand-ins' thread the initialised event reaches the main
/// thread (each start raises it again, as the real SDK does).
void InitializeSdk();
bool IsInitialized();
void ShowMediationDebugger();

bool IsInterstitialReady(const std::string& unit);
void LoadInterstitial(const std::string& unit);
void ShowInterstitial(const std::string& unit);
bool IsRewardedAdReady(const std::string& unit);
void LoadRewardedAd(const std::string& unit);
void ShowRewardedAd(const std::string& unit);

void CreateBanner(const std::string& unit);
void ShowBanner(const std::string& unit);
void HideBanner(const std::string& unit);
void CreateMRec(const std::string& unit);
void ShowMRec(const std::string& unit);
void HideMRec(const std::string& unit);
float GetScreenDensity();

/// What the game did (tests).
struct Calls {
    int initializeSdk = 0;
    bool keySet = false;
    std::string userId;
    int interstitialLoads = 0;
    int rewardedLoads = 0;
};
const Calls& GetCalls();
/// Every full-screen ready test passes while nothing is on screen, and the SDK counts as started (the
/// scripted mode of the facade).
void SetAlwaysReady(bool on);
/// Forgets everything (tests): not initialised, no handlers, nothing loaded.
void Reset();

} // namespace MaxSdk

/// The Google network's stand-in: start, interstitial, rewarded, app-open, banner view, native.
namespace GoogleMobileAds {

/// A loaded full-screen advertisement (interstitial, rewarded, app-open). Events are raised on the main
/// thread.
struct FullScreenAd {
    std::string format;
    std::string unit;
    bool shown = false;
    bool destroyed = false;
    std::function<void(long long micros, const std::string& currency)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded, OnAdClicked, OnAdFullScreenContentOpened,
        OnAdFullScreenContentClosed;
    std::function<void(const std::string& error)> OnAdFullScreenContentFailed;
    bool CanShowAd() const { return !shown && !destroyed; }
    /// Shows it; `onReward` (rewarded only) runs when the reward is earned.
    void Show(std::function<void()> onReward = nullptr);
    void Destroy() { destroyed = true; }
    std::string GetResponseInfo() const { return "stand-in " + format + " " + unit; }
};
using AdPtr = std::shared_ptr<FullScreenAd>;
/// Loads an advertisement; the callback gets the advertisement or an error text (main thread).
void Load(const std::string& format, const std::string& unit,
          std::function<void(AdPtr ad, const std::string& error)> callback);

/// Starts the SDK; the callback gets the adapters' states, or nothing for a failed start (main thread).
void Initialize(std::function<void(std::optional<std::map<std::string, std::string>> status)> callback);
void SetTestDeviceIds(const std::vector<std::string>& ids);

/// The collapsible banner's view.
struct BannerView {
    std::string unit;
    bool collapsible = false;
    bool visible = false;
    bool destroyed = false;
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const std::string& error)> OnBannerAdLoadFailed;
    void LoadAd(bool collapsibleRequest);
    void Show();
    void Hide();
    void Destroy();
};
std::shared_ptr<BannerView> CreateBannerView(const std::string& unit);

/// A native advertisement's texts.
struct NativeAd {
    std::string headline, body, callToAction, advertiser;
};
void LoadNative(const std::string& unit, std::function<void(std::optional<NativeAd> ad, const std::string& error)> cb);

struct Calls {
    int initializes = 0;
    int interstitialLoads = 0;
    int rewardedLoads = 0;
    int appOpenLoads = 0;
    int bannerLoads = 0;
    int nativeLoads = 0;
    std::vector<std::string> testDeviceIds;
};
const Calls& GetCalls();
void Reset();

} // namespace GoogleMobileAds

/// The consent service's stand-in.
namespace GoogleUmp {

bool CanRequestAds();
/// "Unknown", "NotRequired", "Required" or "Obtained".
std::string ConsentStatus();
bool PrivacyOptionsRequired();
/// Updates the consent information; the callback gets an error text or empty (main thread).
void Update(std::function<void(const std::string& error)> callback);
/// Shows the consent form when it is required; the callback gets the form error or empty when it is
/// dismissed (or at once when no form is required).
void LoadAndShowConsentFormIfRequired(std::function<void(const std::string& error)> callback);
void ShowPrivacyOptionsForm(std::function<void(const std::string& error)> callback);
void ResetConsent();
/// The player answers the form on screen (the settings' answer).
void AnswerForm();

struct Calls {
    int updates = 0;
    int formsShown = 0;
    int privacyFormsShown = 0;
};
const Calls& GetCalls();

} // namespace GoogleUmp
