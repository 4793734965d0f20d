#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The advertisement facade. Until the advertisement networks are wired in it behaves as the game does
/// with advertisements switched off: banner and medium-rectangle calls are recorded and show nothing, an
/// interstitial request runs its continuation once, at once, and a rewarded request grants its reward
/// once, at once. The names and arguments are the ones the screens and popups call.
///
/// Scripted mode (tests, tools) stands a fake network in for the real ones: every full-screen request is
/// served by a pretend advertisement that stays on screen for a number of frames, or finds nothing ready,
/// so the paths a popup takes while an advertisement covers it can be driven frame by frame:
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
    /// When the application was last paused (UTC); the earliest time until then.
    DateTime _timeStartPause = DateTime::min();
    /// When the app-open advertisement last closed (UTC); the earliest time until then.
    DateTime TimeCloseAOA = DateTime::min();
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
    /// An app-open advertisement is loaded (never while advertisements are off; in scripted mode as the
    /// script says).
    bool IsAppOpenAdReady() const { return scripted && script.appOpenReady; }
    /// The remote switch is on, remove-ads is off and a return to the game may offer one.
    bool IsCanShowAOA() const;
    /// Called on every resume when the rule allows the app-open offer (the loading overlay sets it).
    std::function<void()> onResumeOfferLoading;

    // --- scripted mode ----------------------------------------------------------------------------------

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
    };
    /// Serves every full-screen request from the script from now on.
    void UseScript(const Script& script);
    /// Back to advertisements off; an advertisement on screen closes first.
    void EndScript();
    bool IsScripted() const { return scripted; }
    /// A full-screen advertisement covers the game (scripted mode only; never while advertisements are off).
    bool IsShowing() const { return showing.active; }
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
    struct Showing {
        bool active = false;
        bool rewarded = false;
        bool granted = false;
        int framesLeft = 0;
        std::string placement;
        std::function<void()> action;
    };
    void Record(std::string call);
    void Report(const std::string& format, const std::string& placement, const std::string& outcome);
    void StartShowing(bool rewarded, std::function<void()> action, const std::string& placement);
    void FinishShowing(bool closed);

    std::vector<std::string> calls;
    bool scripted = false;
    Script script;
    Showing showing;
    bool mrecShown = false;
};
