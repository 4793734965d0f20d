#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/PluginPackages/Utilities/Event.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Orrin::GoogleMobileAds {

/// Talks to the consent service: gathers consent (the consent form when required), shows the privacy
/// options form, and tracks whether a privacy-options entry point is required.
class GoogleMobileAdsConsentController : public eng::Component {
public:
    GoogleMobileAdsConsentController();
    static GoogleMobileAdsConsentController* Instance();

    bool PrivacyButtonStatus = false;
    /// Raised whenever PrivacyButtonStatus is set.
    static inline Event<> OnChangePrivacyButtonStatus;
    bool CanRequestAds() const;

    void GatherConsent(std::function<void(std::optional<std::string>)> onComplete);
    void ShowPrivacyOptionsForm(std::function<void(std::optional<std::string>)> onComplete);
    void ResetConsentInformation();
    void UpdatePrivacyButton();
    void UpdateErrorPopup(const std::optional<std::string>& message) const;

    void Start() override;
    void OnDestroy() override;
};

/// Freezes the game at launch, has consent gathered, then starts both advertisement networks once:
/// only when the consent service allows requests (stored consent, or once the player answered).
class GoogleMobileAdsController : public eng::Component {
public:
    GoogleMobileAdsController();
    static GoogleMobileAdsController* Instance();

    static std::vector<std::string> TestDeviceIds();
    /// No value: not started (or the Google start failed); false: started; true: the Google side is up.
    static inline std::optional<bool> _isInitialized;
    eng::Handle<GoogleMobileAdsConsentController> _consentController;

    void InitializeGoogleMobileAds();
    void InitializeGoogleMobileAdsConsent();
    void OpenPrivacyOptions();
    void OpenAdInspector();
    void TestConsentForm();

    /// True while the launch's freeze is held, waiting for the player's consent answer (or the fallback).
    bool HoldsPause() const { return froze && !_isDidResumeGame; }

    void Start() override;
    void OnDestroy() override;

private:
    /// Gives back the start's freeze once, unless someone else changed the time scale meanwhile.
    void ResumeGame();
    bool _isDidResumeGame = false;
    bool froze = false;
};

/// A button that opens the privacy options form.
class ButtonPrivacyOption : public eng::Component {
public:
    void Awake() override;
};

/// Shows its privacy options button only while the consent service requires the entry point, checked on
/// every enable (each opening of the settings popup) and on every change.
class ButtonPrivacyOptionChecker : public eng::Component {
public:
    eng::Handle<eng::GameObject> _buttonPrivacyOption;
    std::function<void()> _onButtonStatusOn, _onButtonStatusOff;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateStatus();

private:
    Delegate<void()> handler;
};

} // namespace Orrin::GoogleMobileAds
