#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The advertisement facade. For now it behaves as the game does with advertisements switched off: the
/// banner and medium-rectangle calls are recorded and show nothing, an interstitial request goes straight
/// to its continuation and a rewarded request grants its reward at once. The mediation and Google parts
/// come with the advertising work; the names here are the ones the screens call.
class AdsManager : public eng::Component {
public:
    /// Advertisement formats, as bit flags.
    enum class TypeAds : std::int32_t { Banner = 1, Inters = 2, Rewarded = 4, Mrec = 8, AOA = 16 };

    AdsManager();
    ~AdsManager() override;

    /// The facade published when it was created, or null when the scene holds none.
    static AdsManager* Instance();

    /// Master switch of interstitial, rewarded, banner and medium rectangle (scene value; off here).
    bool enabledAds = false;
    /// Master switch of the app-open advertisement (scene value; off here).
    bool enabledAOA = false;
    /// The loading overlay that may show the app-open advertisement is up (set by the overlay).
    bool _isShowLoadingAOA = false;

    /// Hides every banner and the medium rectangle.
    void HideAllMrecBA();
    void HideAllBanner();
    void ShowMRec();
    void HideMRec();
    /// Starts the combined banner after `delay` seconds.
    void ShowCombineBanner(float delay);
    void ShowOnlyMaxBanner();
    /// Offers an interstitial before a navigation step; `actionDone` runs once the offer is over (at once
    /// while advertisements are off).
    void ShowInterstitial(std::function<void()> actionDone, const std::string& placement,
                          bool ignoreCapping = false);
    /// Offers a rewarded advertisement; `callBack` is the reward (granted at once while advertisements are
    /// off).
    void ShowRewarded(std::function<void()> callBack, const std::string& placement);
    bool IsAppOpenAdReady() const { return false; }
    /// Offers the app-open advertisement (never shown while advertisements are off).
    void ShowAOA(bool isFirstTime);

    /// Every call made, in order ("HideAllMrecBA", "ShowCombineBanner 8", "ShowInterstitial
    /// BtnPlay_ScreenHome"), for tests and the headless event log.
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void Record(std::string call);
    std::vector<std::string> calls;
};
