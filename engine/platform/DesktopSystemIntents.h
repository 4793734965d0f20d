#pragma once

#include "engine/platform/SystemIntents.h"

namespace eng {

/// A desktop has no settings screen to send the player to; each request is a log line.
class DesktopSystemIntents : public SystemIntents {
public:
    bool OpenWifiSettings() override;
    bool OpenSystemSettings() override;
};

} // namespace eng
