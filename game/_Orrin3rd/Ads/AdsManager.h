#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The advertisement facade: the mediation network's interstitial, rewarded, banner and medium rectangle,
/// the Google side's backfill, collapsible banner and app-open advertisement (AdmobManager,
/// AdmobAOAManager), and the switches that decide which exist at all. docs/ads.md has the rules.
///
/// With `enabledAds` off (the default of the scene object and of headless runs without --ads) an
/// interstitial request runs its continuation once, at once, and a rewarded request grants its reward once,
/// at once; banners and the medium rectangle show nothing.
///
/// Scripted mode (tests) serves every full-screen request from the mediation stand-in with a panel that
/// stays on screen for a number of frames, or finds nothing ready, without the level, remote and capping
/// gates unless asked:
///
///     AdsManager::Script script;
///     script.showFrames = 30;              // the continuation / reward comes 30 frames later
///     ads->UseScript(script);
///     ads->ShowRewarded(reward, "BtnClaim_PopupWin");   // IsShowing() until then
///
/// While an advertisement shows, a second request finds nothing ready, as the networks' ready tests do: a
/// second interstitial runs its continuation at once and a second rewarded request grants nothing.
class AdsManager : public eng::Component {
public:
    /// Advertisement formats, as bit flags.
    enum class TypeAds : std::int32_t { Banner = 1, Inters = 2, Rewarded = 4, Mrec = 8, AOA = 16 };
    /// Where the mediation banner and medium rectangle sit.
    enum class BannerPosition : std::int32_t {
        TopLeft,
        TopCenter,
        TopRight,
        Centered,
        CenterLeft,
        CenterRight,
        BottomLeft,
        BottomCenter,
        BottomRight
    };
    using AdViewPosition = BannerPosition;
    using DateTime = std::chrono::system_clock::time_point;

    AdsManager();
    ~AdsManager() override;

    /// The facade published when it was created, or null when the scene holds none.
    static AdsManager* Instance();

    // --- switches (scene values; all off while the networks are not wired in) ---------------------------

    /// Master switch of interstitial, rewarded, banner and medium rectangle.
    bool enabledAds = false;
    /// Master switch of the app-open advertisement.
    bool enabledAOA = false;
    bool enabledMaxSdkDebuger = false;
    std::int32_t _typeAds = 0;
    bool _isShowBannerOnLoad = false;
    BannerPosition _defaultBannerPosition = BannerPosition::BottomCenter;
    bool mrecIsTestAds = false;
    std::string mrecIdTest;
    AdViewPosition _defaultMRECPosition = AdViewPosition::Centered;
    float _timeDelayShowBtnCloseIntersFake = 5.0f;
    bool _isShowMRECWhenIntersFailed = false;
    bool _isUseAdmobIntersBackFill = false;
    bool _isUseAdmobRewardBackFill = false;
    float combineBannerCapping = 25.0f;

    // --- state the screens read and write --------------------------------------------------------------

    /// The loading overlay that may show the app-open advertisement is up (set and cleared by the overlay).
    bool _isShowLoadingAOA = false;
    /// A return to the game may offer the app-open advertisement: false while a full-screen request is
    /// under way.
    bool _isCanShowAOAWhenBackToGame = false;
    /// Unscaled seconds of the last advertisement close; -999 after start, so the first capping passes.
    float _timeCloseAds = 0.0f;
    /// When the application was last paused (UTC); none until then (a resume then counts as long enough).
    std::optional<DateTime> _timeStartPause;
    /// When the app-open advertisement last closed (UTC); none until then (the first later offer passes).
    std::optional<DateTime> TimeCloseAOA;
    /// Seconds of game time since the combined banner last started.
    float showCombineBannerCounter = 25.0f;
    bool IsMrecShow() const { return mrecShown; }

    // --- start-up and switches --------------------------------------------------------------------------

    /// Starts the mediation network (nothing to start while it is not wired in).
    void Init();
    /// Starts it again when the network is reachable and it has not started.
    void TryToReInit();
    /// The network is reachable by any means.
    static bool CheckInternet();
    /// The stored remove-ads switch ("IsRemoveAds", false when absent).
    static bool IsRemoveAds();
    static void RemoveAds();
    static void ResetRemoveAds();
    /// Launch count ("CountOpenGame").
    static std::int32_t CountOpenGame();
    static void SetCountOpenGame(std::int32_t value);
    /// Subscribes the revenue report to every format.
    void Initialize();
    /// A short system toast.
    void ShowMessage(const std::string& msg);

    // --- interstitial and rewarded ----------------------------------------------------------------------

    /// Offers an interstitial before a navigation step; `actionDone` (may be empty) runs exactly once when
    /// the offer is over, whether or not an advertisement showed.
    void ShowInterstitial(std::function<void()> actionDone, const std::string& placement,
                          bool ignoreCapping = false);
    /// Offers a rewarded advertisement; `callBack` (may be empty) is the reward and runs at most once, only
    /// when the reward is earned (at once while advertisements are off).
    void ShowRewarded(std::function<void()> callBack, const std::string& placement);
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    /// The fallback interstitial (an in-game panel with the medium rectangle) and its close button.
    void ShowIntersFake();
    void CloseIntersFake_OnClick();

    // --- banners and medium rectangle -------------------------------------------------------------------

    void ShowBanner();
    void ShowBanner(BannerPosition viewPosition);
    void HideBanner();
    /// Stops the combined banner and hides every banner.
    void HideAllBanner();
    void ShowOnlyMaxBanner();
    /// The combined banner (`delay` is not used).
    void ShowCombineBanner(float delay);
    void ShowMRec();
    void ShowMRec(eng::Vec2 pixelPosition);
    void ShowMRec(AdViewPosition viewPosition);
    /// 300 x 250 times the screen density.
    eng::Vec2 GetMRecPixelSize() const;
    void HideMRec();
    /// Hides the medium rectangle, then every banner.
    void HideAllMrecBA();
    void ResetCombineBannerTimeCounter();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void LoadBanner();
    void LoadMREC();
    /// The medium rectangle's unit: the test unit when `mrecIsTestAds`, else the remote one (none yet).
    std::string MrecAdUnitId() const;

    // --- app-open ---------------------------------------------------------------------------------------

    /// Offers the app-open advertisement (never shown while it is switched off).
    void ShowAOA(bool isFirstTime);
    bool IsAppOpenAdReady() const;
    /// The remote switch is on, remove-ads is off and a return to the game may offer one.
    bool IsCanShowAOA() const;
    /// Called on every resume when the rule allows the app-open offer (the loading overlay sets it).
    std::function<void()> onResumeOfferLoading;

    // --- scripted mode ----------------------------------------------------------------------------------

    /// The mediation keys and units (content/settings/ads.json; never logged).
    struct Keys {
        std::string sdkKey, bannerUnit, interstitialUnit, rewardedUnit;
        std::string admobInterstitialUnit, admobInterstitialUnit2, admobRewardedUnit, admobBannerUnit;
        std::string testDeviceId;
        /// Read once; a missing or bad file is logged and gives empty values (loads are then skipped).
        static const Keys& Get();
    };

    /// Turns the facade on for a run (headless --ads, the windowed game): `enabledAds`, `enabledAOA`,
    /// every format, the Google backfill and the fallback panel.
    void EnableAll();
    /// What the command line asked for the run (unset: the scene's switches); applied when a facade wakes.
    static inline std::optional<bool> runSwitch;

    struct Script {
        /// Frames an advertisement stays on screen before it closes (0: it closes in the request's call).
        int showFrames = 0;
        /// An app-open advertisement is ready (IsAppOpenAdReady).
        bool appOpenReady = false;
        /// Nothing ready: an interstitial request runs its continuation at once, a rewarded one grants
        /// nothing.
        bool noFill = false;
        /// A rewarded advertisement grants its reward when its time is up but stays on screen until
        /// CloseShowing().
        bool rewardWithoutClose = false;
        /// Apply the passed-level gate, the remote switch and the capping as the game does.
        bool gates = false;
    };
    /// Serves every full-screen request from the script from now on.
    void UseScript(const Script& script);
    /// Back to advertisements off; an advertisement on screen closes first.
    void EndScript();
    bool IsScripted() const { return scripted; }
    /// A full-screen advertisement covers the game (scripted mode only; never while advertisements are off).
    bool IsShowing() const;
    /// Ends the advertisement on screen now (its continuation runs; a reward not yet granted is lost, as
    /// when a player closes a rewarded advertisement early).
    void CloseShowing();

    /// Every call made, in order ("HideAllMrecBA", "ShowCombineBanner 8", "ShowInterstitial
    /// BtnPlay_ScreenHome"), for tests and the headless event log.
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void Record(std::string call);
    void Report(const std::string& format, const std::string& placement, const std::string& outcome);
    void FunnelEvent(const std::string& step, bool rewarded);
    void OnSdkInitialized();
    void ShowMaxBannerNow();
    void OnAdRevenuePaidEvent(const std::string& unit, const std::string& network, const std::string& format,
                              const std::string& placement, double revenue);
    void SubscribeInterstitial();
    void SubscribeRewarded();
    void RetryLater(bool rewarded);
    void RunContinuation(std::function<void()> action, const std::string& placement);
    void RunReward(std::function<void()> action, const std::string& placement);
    void CombinedBannerDone(long long serial);

    std::vector<std::string> calls;
    bool scripted = false;
    Script script;
    bool scriptGates = true;
    bool enabledBeforeScript = false;
    bool mrecShown = false;
    bool sdkPrepared = false;
    bool interSubscribed = false, rewardSubscribed = false;
    std::string _intersPlacement, _rewardPlacement;
    std::function<void()> _callBackInters, _callBackReward;
    long long requestSerial = 0;
    long long combinedSerial = 0;
    bool combinedRunning = false;
    bool fakeShowing = false;
    float timeScaleBeforeFake = 1.0f;
    void* fakeCloseTimer = nullptr;
public:
    int _interstitialRetryAttempt = 0;
    int _rewardedRetryAttempt = 0;
    bool _isMrecLoaded = false;
    /// The delays of the load retries scheduled so far (tests read the series).
    std::vector<float> retryDelays;
    /// The fallback panel is up and its close button shows.
    bool IsIntersFakeShowing() const { return fakeShowing; }
    bool IsIntersFakeCloseVisible() const { return fakeCloseVisible; }
    /// The combined banner is between its start and its hand-over to the mediation banner.
    bool IsCombinedBannerRunning() const { return combinedRunning; }
private:
    bool fakeCloseVisible = false;
};
