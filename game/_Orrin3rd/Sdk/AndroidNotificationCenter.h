#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class NotificationImportance : std::int32_t { None = 0, Low = 2, Default = 3, High = 4 };

/// A notification channel; options left unset keep their zero values.
struct AndroidNotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    NotificationImportance Importance = NotificationImportance::None;
};

struct AndroidNotification {
    std::string Title;
    std::string Text;
    std::string SmallIcon;
    std::string LargeIcon;
    std::string IntentData;
    std::chrono::system_clock::time_point FireTime{};
    std::optional<std::chrono::system_clock::duration> RepeatInterval;
};

/// The notification that opened the application.
struct AndroidNotificationIntentData {
    int Id = 0;
    std::string Channel;
    AndroidNotification Notification;
};

enum class PermissionStatus : std::int32_t {
    NotRequested = 0,
    Allowed = 1,
    Denied = 2,
    DeniedDontAskAgain = 3,
    RequestPending = 4,
    NotificationsBlockedForApp = 5,
};

/// Asks for the permission to post notifications as it is created; Status answers RequestPending until the
/// player has answered. The desktop answers at once with the scripted status (Allowed unless a test says).
class PermissionRequest {
public:
    PermissionRequest();
    PermissionStatus Status() const;

private:
    mutable int readsLeft = 0;
    PermissionStatus answer = PermissionStatus::Allowed;
};

/// The desktop stand-in of the local-notification service. The plan (every scheduled notification) is kept
/// in "notifications.json" in the services folder, rewritten at each change:
///     { "channels": [...], "notifications": [ {"id", "channel", "fireTime" (local), "fireTimeUtc", "title",
///       "text", "data"}, ... ] }
/// An open from a notification is simulated by the intent data given to SetLaunchIntent (the app's
/// --opened-from-notification flag) or by BG_OPENED_FROM_NOTIFICATION in the environment.
class AndroidNotificationCenter {
public:
    static void RegisterNotificationChannel(const AndroidNotificationChannel& channel);
    static void CancelAllNotifications();
    /// Schedules a notification; returns its id.
    static int SendNotification(const AndroidNotification& notification, const std::string& channelId);
    /// The notification that opened the application, or nothing.
    static std::optional<AndroidNotificationIntentData> GetLastNotificationIntent();

    /// The intent data of the notification the application was opened from (nullopt: opened normally).
    static void SetLaunchIntent(std::optional<std::string> intentData);
    /// The status new permission requests answer with, after `pendingReads` reads of RequestPending.
    static void SetPermissionAnswer(PermissionStatus status, int pendingReads = 0);

    struct Scheduled {
        int id = 0;
        std::string channel;
        AndroidNotification notification;
    };
    static const std::vector<Scheduled>& ScheduledNotifications();
    static const std::vector<AndroidNotificationChannel>& Channels();
    /// No channels, no plan, no launch intent, permission allowed (tests).
    static void Reset();
};
