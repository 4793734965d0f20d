/*
 * Rebuilds the notification plan at start and reports which notification opened the game. Each
 * planned notification carries the index of its text as intent data; when the player opens the
 * game through it, that index comes back, is checked against the text list and goes to analytics.
 * The plan is made at once, while the report waits for Firebase in a coroutine.
 */
#include "game/_Orrin3rd/Notifications/NotificationManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "game/_Orrin3rd/Notifications/NotificationHelper.h"

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

/// The text index an opening notification carries, if it is one: decimal digits naming one of the texts.
/// Intent data comes from outside the game, so anything else is not reported.
std::optional<int> TextIndex(const std::string& data, std::size_t textCount) {
    // At most nine digits: 999999999 still fits a 32-bit int, so std::stoi cannot throw for being
    // out of range.
    if (data.empty() || data.size() > 9 || !std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int index = std::stoi(data);
    if (static_cast<std::size_t>(index) >= textCount)
        return std::nullopt;
    return index;
}

} // namespace

void NotificationManager::Start() {
    NotificationHelper* helper = NotificationHelper::Instance();
    if (!helper) {
        eng::Log::Error("NotificationManager: no NotificationHelper on the service object; no notification is planned");
        return;
    }
    // Has to come before ScheduleNotification(): it registers the channel and cancels what is
    // pending, and in the other order it would wipe out the new plan.
    helper->Initialize(true);
    StartCoroutine(IE_WaitForLogEvent());
    ScheduleNotification();
}

void NotificationManager::ScheduleNotification() {
    const eng::WallClock::Local launch = eng::WallClock::ToLocal(eng::WallClock::Now());
    for (int d = 1; d <= kDays; ++d) {
        // For a launch at 20:xx, days 1 to 4 get the hours 21, 19, 22 and 18, and then the pattern
        // repeats.
        static constexpr int kOffsets[4] = {-2, +1, -1, +2}; // by d mod 4: 0, 1, 2, 3
        SendNotification(GetFireTime(d, launch.hour + kOffsets[d % 4]));
    }
    // The count is read back from the notification center, so texts that were skipped are not
    // reported as planned.
    RunEvents::Post("notifications_planned", {{"count", static_cast<int>(AndroidNotificationCenter::ScheduledNotifications().size())}});
}

std::chrono::system_clock::time_point NotificationManager::GetFireTime(std::int32_t delayDay, std::int32_t hourTarget) {
    const eng::WallClock::Local today = eng::WallClock::ToLocal(eng::WallClock::Now());
    // The day may run past the end of the month (20 + 30 = 50), and FromLocal has to carry it
    // over. The clamp turns hour 24, from a launch at 23 plus 1, into 23, and -1 into 0.
    eng::WallClock::Local fire{today.year, today.month, today.day + delayDay, std::clamp(hourTarget, 0, 23), 0, 0};
    return eng::WallClock::FromLocal(fire);
}

void NotificationManager::SendNotification(std::chrono::system_clock::time_point fireTime) {
    try {
        // Thrown inside the try, so a missing list ends as a log line and the loop over the days
        // goes on.
        if (!_data || _data->NotiContents().empty())
            throw std::runtime_error("NotificationManager: no notification texts; the notification at " +
                                     eng::WallClock::ToLocal(fireTime).ToString() + " is skipped");
        const auto& texts = _data->NotiContents();
        // A stream of its own: the plan must not move the game's seeded stream, which headless runs repeat.
        static std::mt19937 textStream{std::random_device{}()};
        // Both bounds are inclusive, hence size - 1; the check for an empty list above keeps the
        // range valid.
        const int index = std::uniform_int_distribution<int>(0, static_cast<int>(texts.size()) - 1)(textStream);
        const NotiContent& content = texts[static_cast<std::size_t>(index)];
        // The helper takes a delay and adds it to its own reading of the clock, so the absolute
        // time is converted here.
        const auto delay = fireTime - eng::WallClock::Now();
        // The index travels as the custom data and is what TextIndex() checks at a later launch.
        NotificationHelper::Instance()->SendNotification(content.Tittle, content.Des, delay, std::nullopt, std::nullopt,
                                                         std::to_string(index), std::nullopt);
    } catch (const std::exception& e) {
        eng::Log::Error(e.what());
    }
}

eng::Routine NotificationManager::IE_WaitForLogEvent() {
    NotificationHelper* helper = NotificationHelper::Instance();
    const std::optional<std::string> intent = helper ? helper->AppWasOpenFromNotification() : std::nullopt;
    // There is no time limit: if Firebase never initialises, nothing is reported.
    co_await eng::WaitUntil{[] {
        FirebaseManager* firebase = FirebaseManager::Instance();
        return firebase && firebase->IsInitialized();
    }};
    if (!intent || intent->empty())
        co_return;
    if (!TextIndex(*intent, _data ? _data->NotiContents().size() : 0)) {
        // Dumping as JSON escapes quotes and control characters, so the data stays on one log
        // line. The cut at 40 bytes can split a UTF-8 character; the replace handler substitutes
        // it, where the default one would throw.
        const std::string shown = nlohmann::json(intent->substr(0, 40)).dump(-1, ' ', false,
                                                                             nlohmann::json::error_handler_t::replace);
        eng::Log::Warning("NotificationManager: the game was opened from a notification with the data " + shown +
                          ", which names no notification text; it is not reported");
        co_return;
    }
    if (AnalyticsManager* analytics = AnalyticsManager::Instance())
        analytics->LogEvent("open_game_by_", "notice_", *intent);
}

namespace {
const bool registered = eng::RegisterComponent<NotificationManager>("NotificationManager")
                            .Field("_data", &NotificationManager::_data)
                            .Done();
} // namespace
