#pragma once

namespace eng {

/// The operating system's settings screens.
class SystemIntents {
public:
    virtual ~SystemIntents() = default;
    /// True when the screen was asked to open.
    virtual bool OpenWifiSettings() = 0;
    virtual bool OpenSystemSettings() = 0;
};

} // namespace eng
