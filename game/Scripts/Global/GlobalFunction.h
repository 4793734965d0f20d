#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/Global/MonoSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Haptic styles of the vibration plugin.
class Loading;

enum class ImpactFeedbackStyle : std::int32_t { Heavy = 0, Medium = 1, Light = 2, Rigid = 3, Soft = 4 };

/// Small shared services for screens, popups and the level run: the next level, clearing a
/// container, haptic pulses, toasts, the connectivity watch, the loading overlay and the rating
/// prompt. Reached as GlobalFunction::Instance().
class GlobalFunction : public MonoSingleton<GlobalFunction> {
public:
    /// Template of the toast; loaded from "txtNoti" on the first toast when the scene sets none.
    std::shared_ptr<eng::Prefab> txtNotiPrefab;
    /// Template of the loading overlay (scene value; loaded from "Loading" when the scene sets none).
    std::shared_ptr<eng::Prefab> loadingPrefab;
    /// The overlay made by the last ShowLoadingWithAOA; empty once it is destroyed.
    eng::Handle<Loading> loading;

    /// The level after curLevel in ascending id order; after the last one the first (isLoop) or the
    /// last itself. Null (logged) when there are no levels or curLevel is not one of them.
    static const TabulaImpl::Level* GetNextLevel(const std::string& curLevel, bool isLoop = true);
    /// Destroys every child of the parent, last to first, at the end of the frame.
    static void ClearChildren(eng::Transform* parent);
    /// One pulse of (5 - style) x 50 ms, when the player allows vibration.
    void Vibrator(ImpactFeedbackStyle style);
    /// Pulse length of a style, milliseconds.
    static int PulseMilliseconds(ImpactFeedbackStyle style) { return (5 - static_cast<int>(style)) * 50; }

    /// Shows a toast over the top scene: it shakes, rises from 0.5 s to 2 s, fades from 1.5 s and is gone
    /// at 2 s (real time). Toasts asked for before the template is loaded show once it arrives.
    void ShowNotify(const std::string& message);
    /// Starts the connectivity watch: every 5 s of real time, open "PopupNoInternet" while the network
    /// is unreachable and close it once it is back. Runs until the game ends.
    void CheckInternetConnection();
    /// Shows the loading overlay under `parent` for `loadingTime` seconds (after half a second), first
    /// destroying an overlay still up. `onComplete` runs at its end.
    void ShowLoadingWithAOA(float loadingTime, bool isFirstTime, eng::Transform* parent,
                            std::function<void()> onComplete = nullptr);
    /// The first canvas of the navigator's top scene (the parent of overlays and toasts), or null.
    static eng::Transform* TopSceneCanvas();
    /// Opens the rating popup on the third home-screen display since the last offer, until the rating
    /// popup has been shown three times.
    void ShowRate();

    /// Attempts at loading the toast template before the waiting toasts are dropped.
    static constexpr int kToastTemplateAttempts = 3;
    /// Real-time seconds between two attempts.
    static constexpr float kToastTemplateRetrySeconds = 1.0f;
    /// Real-time seconds between two checks of the connectivity watch.
    static constexpr float kConnectivityCheckSeconds = 5.0f;

private:
    void RequestToastTemplate();
    eng::Routine Toast(std::string message);
    eng::Routine ConnectivityWatch();

    std::vector<std::string> waitingToasts;
    bool toastTemplateLoading = false;
    int toastTemplateFailures = 0;
};
