#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class Toggle;
}

/// The sound, music and vibration switches of the pause and settings popups. Each toggle's check graphic
/// sits on an object whose image is the switch's off backdrop, shown exactly while the switch is off.
class Settings : public eng::Component {
public:
    eng::Handle<eng::Toggle> toggleMusic;
    eng::Handle<eng::Toggle> toggleSound;
    eng::Handle<eng::Toggle> toggleVibrate;

    Settings() { receivesUpdates = false; }

    /// Sets the three switches from the profile, and their backdrops.
    void Setup();
    /// Shows the toggle's off backdrop exactly while it is off.
    void OnToggleClicked(eng::Toggle* toggle);
    void OnToggleSound();
    void OnToggleMusic();
    void OnToggleVibrate();
};
