#pragma once

#include "engine/core/Handle.h"
#include "engine/time/Disposable.h"
#include "game/Scripts/UI/QorController.h"

#include <functional>
#include <string>

class Settings;
namespace eng {
class Button;
}

/// The pause popup ("PopupPause"), opened from the game screen's pause button: holds the run paused, shows
/// the sound, music and vibration switches, resumes (its resume button and the back key) or leaves the
/// level through the quit popup.
class PopupPause : public QorController {
public:
    eng::Handle<Settings> settings;
    eng::Disposable disposable;

    void OnEnable() override;
    /// A screen opened over it ends its ticker, so nothing pauses the next screen.
    void OnDisable() override;
    /// Resume: closes the popup and lets the run go.
    void OnKeyBack() override;
    /// Leave the level: closes this popup and opens the quit popup, the run still paused.
    void OnBtnHomeClicked();
};

/// The quit confirmation ("PopupQuit"): back (and its stay button) returns to the level, its home button
/// leaves for the home screen after an interstitial offer.
class PopupQuit : public QorController {
public:
    void OnEnable() override;
    void OnKeyBack() override;
    void OnBtnHomeClicked();

private:
    bool leaving = false;
};

/// The settings popup of the home screen ("PopupSettings"): the switches and, when the consent side
/// requires it, the privacy options button. The back key closes it after an interstitial offer.
class PopupSettings : public QorController {
public:
    eng::Handle<Settings> settings;
    eng::Handle<eng::Button> _privacyButton;

    /// The consent side: whether privacy options are required, and the form (its callback takes an error
    /// message, empty for none). Unset: not required.
    static inline std::function<bool()> privacyOptionsRequired;
    static inline std::function<void(std::function<void(const std::string& error)>)> showPrivacyOptionsForm;

    void Start() override;
    void OnEnable() override;
    void OnKeyBack() override;
    void ShowPrivacyOptionsForm();

private:
    bool closing = false;
};
