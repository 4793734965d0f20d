/*
 * Writes each toast to the log; nothing appears on screen.
 */
#include "engine/platform/DesktopToasts.h"

#include "engine/core/Log.h"

namespace eng {

void DesktopToasts::Show(const std::string& message) {
    Log::Info("Toast: " + message);
}

} // namespace eng
