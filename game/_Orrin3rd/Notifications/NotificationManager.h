#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "game/_Orrin3rd/Notifications/NotificationConfig.h"

#include <chrono>
#include <cstdint>
#include <memory>

/// At every launch replaces the plan of local notifications with one a day for the next 30 days, near the
/// hour of the launch, each with a random text; and once the services are ready reports the text index of
/// the notification the game was opened from ("open_game_by_"). Lives on the "Services" object.
class NotificationManager : public eng::Component {
public:
    static constexpr int kDays = 30;

    /// The notification texts (scene value: the address "NotificationConfig").
    std::shared_ptr<NotificationConfig> _data;

    /// Plans the 30 notifications from the current local time.
    void ScheduleNotification();
    /// Local midnight of today + `delayDay` days at `hourTarget` o'clock. The hour is kept inside that day
    /// (below 0 is 0:00, above 23 is 23:00), so every day of the plan gets exactly one notification.
    static std::chrono::system_clock::time_point GetFireTime(std::int32_t delayDay, std::int32_t hourTarget);
    /// Schedules one notification at `fireTime` with a random text; an error skips it with a log line.
    void SendNotification(std::chrono::system_clock::time_point fireTime);

    void Start() override;

private:
    eng::Routine IE_WaitForLogEvent();
};
