/*
 * Puts one published component in front of the Android notification center. Initialize() registers
 * the channel that SendNotification() later posts to, so it has to run first. Permission requests
 * run as a coroutine that polls once per frame, and the last request is kept as the source for
 * IsPermissionGranted().
 */
#include "game/_Orrin3rd/Notifications/NotificationHelper.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/platform/WallClock.h"

namespace {
eng::Handle<NotificationHelper> published;
} // namespace

NotificationHelper::NotificationHelper() {
    // Published from the constructor, so Instance() already works before Awake() has run; the
    // helper constructed last is the one found.
    published = this;
}

NotificationHelper* NotificationHelper::Instance() {
    return published.Get();
}

void NotificationHelper::Awake() {
    // Fills the slot only when it is empty, so waking does not displace a helper that is already
    // published.
    if (!published)
        published = this;
}

void NotificationHelper::OnDestroy() {
    // Only the published helper clears the slot; destroying another one must not hide it.
    if (published.Get() == this)
        published = nullptr;
}

void NotificationHelper::Initialize(bool cancelPendingNotifications) {
    // The guard covers the channel alone. Cancelling and the permission request happen again on a
    // repeated call.
    if (!initialized) {
        initialized = true;
        AndroidNotificationChannel channel;
        channel.Id = channelID;
        channel.Name = "Default Channel";
        channel.Description = "Generic notifications";
        channel.Importance = NotificationImportance::High;
        AndroidNotificationCenter::RegisterNotificationChannel(channel);
    }
    if (cancelPendingNotifications)
        AndroidNotificationCenter::CancelAllNotifications();
    StartCoroutine(PermissionRoutine(nullptr));
}

void NotificationHelper::RequestPermision(std::function<void(PermissionStatus)> completeMethod) {
    StartCoroutine(PermissionRoutine(std::move(completeMethod)));
}

eng::Routine NotificationHelper::PermissionRoutine(std::function<void(PermissionStatus)> completeMethod) {
    // Kept in the member after the routine ends, for IsPermissionGranted(). A second call during
    // the wait replaces it, and both routines then poll the newer request.
    request = std::make_unique<PermissionRequest>();
    while (request->Status() == PermissionStatus::RequestPending)
        co_await eng::NextFrame{};
    if (completeMethod)
        completeMethod(request->Status());
}

void NotificationHelper::SendNotification(const std::string& title, const std::string& text,
                                          std::chrono::system_clock::duration timeDelayFromNow,
                                          const std::optional<std::string>& smallIcon,
                                          const std::optional<std::string>& largeIcon,
                                          const std::optional<std::string>& customData,
                                          std::optional<std::chrono::system_clock::duration> repeatInterval) {
    AndroidNotification notification;
    notification.Title = title;
    notification.Text = text;
    if (repeatInterval)
        notification.RepeatInterval = repeatInterval;
    if (smallIcon) {
        notification.SmallIcon = *smallIcon;
        notification.LargeIcon = largeIcon.value_or("");
    }
    if (customData)
        notification.IntentData = *customData;
    notification.FireTime = eng::WallClock::Now() + timeDelayFromNow;
    AndroidNotificationCenter::SendNotification(notification, channelID);
}

std::optional<std::string> NotificationHelper::AppWasOpenFromNotification() const {
    // Nothing means that there was no opening notification; a present but empty text is passed on,
    // so callers test for that separately.
    const auto intent = AndroidNotificationCenter::GetLastNotificationIntent();
    if (!intent)
        return std::nullopt;
    return intent->Notification.IntentData;
}

// False before the first request and while an answer is pending, not only after a refusal.
bool NotificationHelper::IsPermissionGranted() const {
    return request && request->Status() == PermissionStatus::Allowed;
}

namespace {
const bool registered = eng::RegisterComponent<NotificationHelper>("NotificationHelper").Done();
} // namespace
