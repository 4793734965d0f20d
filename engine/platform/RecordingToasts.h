#pragma once

#include "engine/platform/Toasts.h"

#include <string>
#include <vector>

namespace eng {

/// Test stand-in: remembers every message.
class RecordingToasts : public Toasts {
public:
    void Show(const std::string& message) override { shown.push_back(message); }

    std::vector<std::string> shown;
};

} // namespace eng
