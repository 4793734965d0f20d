#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "game/_Orrin3rd/Sdk/AndroidNotificationCenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/// Wraps the local-notification service: the game's one channel, the permission request, scheduling one
/// notification, and the notification the game was opened from. Lives on the "Services" object.
class NotificationHelper : public eng::Component {
public:
    static constexpr const char* channelID = "channel_id";

    NotificationHelper();

    static NotificationHelper* Instance();

    /// Registers the channel (once per launch), cancels every notification when asked, and asks for the
    /// permission without waiting for the answer.
    void Initialize(bool cancelPendingNotifications);
    /// Asks for the permission; `completeMethod` gets the final status.
    void RequestPermision(std::function<void(PermissionStatus)> completeMethod);
    /// Schedules one notification on "channel_id", `timeDelayFromNow` from now. A large icon without a
    /// small one is ignored.
    void SendNotification(const std::string& title, const std::string& text,
                          std::chrono::system_clock::duration timeDelayFromNow,
                          const std::optional<std::string>& smallIcon = std::nullopt,
                          const std::optional<std::string>& largeIcon = std::nullopt,
                          const std::optional<std::string>& customData = std::nullopt,
                          std::optional<std::chrono::system_clock::duration> repeatInterval = std::nullopt);
    /// The intent data of the notification that opened the game, or nothing.
    std::optional<std::string> AppWasOpenFromNotification() const;
    bool IsPermissionGranted() const;

    void Awake() override;
    void OnDestroy() override;

private:
    eng::Routine PermissionRoutine(std::function<void(PermissionStatus)> completeMethod);

    bool initialized = false;
    std::unique_ptr<PermissionRequest> request;
};
