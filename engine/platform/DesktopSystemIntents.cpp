/*
 * Both requests only write a log line and return true, so a caller sees success although no screen
 * opens.
 */
#include "engine/platform/DesktopSystemIntents.h"

#include "engine/core/Log.h"

namespace eng {

bool DesktopSystemIntents::OpenWifiSettings() {
    Log::Info("SystemIntents: open the Wi-Fi settings (a phone shows them here)");
    return true;
}

bool DesktopSystemIntents::OpenSystemSettings() {
    Log::Info("SystemIntents: open the system settings (a phone shows them here)");
    return true;
}

} // namespace eng
