#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Timers.h"

#include <functional>
#include <string>

namespace eng {
class Image;
class Label;
} // namespace eng

/// The timed loading overlay: a full-screen cover with a progress bar and a percent label that hides the
/// banners, pauses a level running behind it, offers the app-open advertisement once the bar is past its
/// middle, and at its end starts the connectivity watch (first time), resumes the level, runs the caller's
/// action, puts the right banner back and destroys itself. Made by GlobalFunction::ShowLoadingWithAOA.
///
/// While it shows it sits above every popup (its own canvas sorts over all popup depths), takes every touch,
/// and holds the back key, so nothing underneath moves unseen.
class Loading : public eng::Component {
public:
    /// The percent label and the bar (scene values).
    eng::Handle<eng::Label> txtProgress;
    eng::Handle<eng::Image> imgLoadingFill;
    /// This overlay has shown the app-open advertisement.
    bool isAOAShown = false;

    /// Canvas sorting order of the overlay: above the popups of any depth the navigator uses.
    static constexpr int kSortingOrder = 30000;
    /// Real seconds before the bar starts filling.
    static constexpr float kStartDelay = 0.5f;

    /// Starts the overlay: after 0.5 s of real time the bar fills over `loadingTime` seconds of real time.
    void ShowLoading(float loadingTime, bool isFirstTime, std::function<void()> onComplete);

    /// One step of the bar (the tween's update): fill, label, and the app-open offer from 50 % on.
    void OnProgress(float v);
    /// The end of the bar (the tween's completion).
    void OnLoadingEnd();

    /// The label's text for a progress 0..1: v x 100 with two decimals and no leading zero below 1 %
    /// (".50%", "42.00%", "100.00%").
    static std::string FormatPercent(float v);
    /// Whether an overlay is up now (the back key and every touch belong to it).
    static bool IsShowing() { return showingCount > 0; }

    void OnDestroy() override;

private:
    void Hold();
    void Release();

    float loadingTime = 0.0f;
    bool isFirstTime = false;
    std::function<void()> onComplete;
    std::string topSceneAtStart;
    int step = 0;
    bool holding = false;
    bool ended = false;
    eng::TimerHandle delay{};

    static inline int showingCount = 0;
    static inline bool savedBackKey = true;
};
