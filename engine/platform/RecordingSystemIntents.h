#pragma once

#include "engine/platform/SystemIntents.h"

#include <string>
#include <vector>

namespace eng {

/// Test stand-in: remembers which screens were asked for ("wifi", "settings").
class RecordingSystemIntents : public SystemIntents {
public:
    bool OpenWifiSettings() override {
        opened.emplace_back("wifi");
        return true;
    }
    bool OpenSystemSettings() override {
        opened.emplace_back("settings");
        return true;
    }

    std::vector<std::string> opened;
};

} // namespace eng
