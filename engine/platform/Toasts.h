#pragma once

#include <string>

namespace eng {

/// The system's short pop-up messages.
class Toasts {
public:
    virtual ~Toasts() = default;
    virtual void Show(const std::string& message) = 0;
};

} // namespace eng
