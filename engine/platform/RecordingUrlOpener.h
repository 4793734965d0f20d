#pragma once

#include "engine/platform/UrlOpener.h"

#include <string>
#include <vector>

namespace eng {

/// Test and headless stand-in: remembers every address it was given and opens nothing.
class RecordingUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return succeed;
    }

    std::vector<std::string> opened;
    /// What Open reports.
    bool succeed = true;
};

} // namespace eng
