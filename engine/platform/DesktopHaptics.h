#pragma once

#include "engine/platform/Haptics.h"

namespace eng {

/// Rumbles the first connected game controller; with none, the pulse is a log line.
class DesktopHaptics : public Haptics {
public:
    DesktopHaptics() = default;
    ~DesktopHaptics() override;
    DesktopHaptics(const DesktopHaptics&) = delete;
    DesktopHaptics& operator=(const DesktopHaptics&) = delete;

    void Init() override;
    void Pulse(int milliseconds) override;

private:
    /// Opens a controller when none is open (or the open one was unplugged); false when there is none.
    bool EnsureController();

    /// SDL's instance id of the controller we opened, or -1.
    int controllerId = -1;
    bool subsystemStarted = false;
    bool initTried = false;
};

} // namespace eng
