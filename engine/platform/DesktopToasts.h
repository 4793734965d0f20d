#pragma once

#include "engine/platform/Toasts.h"

namespace eng {

/// On the desktop a toast is a log line.
class DesktopToasts : public Toasts {
public:
    void Show(const std::string& message) override;
};

} // namespace eng
