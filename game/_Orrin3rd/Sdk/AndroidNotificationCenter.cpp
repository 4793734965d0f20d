/*
 * Keeps the notification channels, the planned notifications, the launch intent and the permission
 * answer in one function-local static, which the methods here read or change. Changing a channel
 * or the schedule asks the save queue to write "notifications.json", and that write takes the
 * state as it stands when it runs. Nothing here delivers a notification: the plan is just held in
 * memory and written out.
 */
#include "game/_Orrin3rd/Sdk/AndroidNotificationCenter.h"

#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SaveQueue.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <cstdlib>

namespace {

struct NotificationState {
    std::vector<AndroidNotificationChannel> channels;
    std::vector<AndroidNotificationCenter::Scheduled> scheduled;
    int nextId = 1;
    bool intentSet = false;
    std::optional<std::string> launchIntent;
    PermissionStatus permission = PermissionStatus::Allowed;
    int pendingReads = 0;
};

NotificationState& State() {
    static NotificationState state;
    return state;
}

void WritePlanNow() {
    // With files disabled the plan stays in memory, where ScheduledNotifications and Channels
    // still show it.
    if (!Sdk::FilesEnabled())
        return;
    Sdk::Json channels = Sdk::Json::array();
    for (const auto& c : State().channels)
        channels.push_back({{"id", c.Id},
                            {"name", c.Name},
                            {"description", c.Description},
                            {"importance", static_cast<int>(c.Importance)}});
    Sdk::Json list = Sdk::Json::array();
    for (const auto& s : State().scheduled)
        list.push_back({{"id", s.id},
                        {"channel", s.channel},
                        {"fireTime", eng::WallClock::ToLocal(s.notification.FireTime).ToString()},
                        {"fireTimeUtc", eng::KeyValueStore::FormatDateTime(s.notification.FireTime)},
                        {"title", s.notification.Title},
                        {"text", s.notification.Text},
                        {"data", s.notification.IntentData}});
    Sdk::WriteJsonFile("notifications.json", {{"channels", channels}, {"notifications", list}});
}

/// The plan is made once at the end of the frame, however many notifications the frame planned (the start
/// plans a few dozen one by one).
void WritePlan() {
    // The static's address serves as the queue key, and Reset passes the same one to reach this
    // request.
    eng::SaveQueue::Request(&State(), [] { WritePlanNow(); });
}

} // namespace

PermissionRequest::PermissionRequest() : readsLeft(State().pendingReads), answer(State().permission) {}

PermissionStatus PermissionRequest::Status() const {
    // With a count of 2, two calls return RequestPending and the third returns the answer, so
    // merely reading the status advances the request.
    if (readsLeft > 0) {
        --readsLeft;
        return PermissionStatus::RequestPending;
    }
    return answer;
}

void AndroidNotificationCenter::RegisterNotificationChannel(const AndroidNotificationChannel& channel) {
    auto& channels = State().channels;
    // Ids stay unique: registering a known id overwrites that entry in place and keeps its
    // position.
    for (auto& c : channels)
        if (c.Id == channel.Id) {
            c = channel;
            WritePlan();
            return;
        }
    channels.push_back(channel);
    WritePlan();
}

void AndroidNotificationCenter::CancelAllNotifications() {
    // The id counter is left alone, so after ids 1 and 2 are cancelled the next notification gets
    // 3.
    State().scheduled.clear();
    WritePlan();
}

int AndroidNotificationCenter::SendNotification(const AndroidNotification& notification, const std::string& channelId) {
    const int id = State().nextId++;
    // The service keeps whole seconds; the game's delay was measured a moment before this call.
    AndroidNotification kept = notification;
    // Rounds to the nearest second, ties to the even one: 10.6 s becomes 11 s, 10.5 s becomes 10
    // s.
    kept.FireTime = std::chrono::round<std::chrono::seconds>(notification.FireTime);
    State().scheduled.push_back({id, channelId, kept});
    WritePlan();
    return id;
}

std::optional<AndroidNotificationIntentData> AndroidNotificationCenter::GetLastNotificationIntent() {
    auto& s = State();
    // The environment is consulted once, and an empty variable counts as no intent.
    if (!s.intentSet) {
        s.intentSet = true;
        if (const char* env = std::getenv("BG_OPENED_FROM_NOTIFICATION"); env && *env)
            s.launchIntent = env;
    }
    if (!s.launchIntent)
        return std::nullopt;
    AndroidNotificationIntentData data;
    data.Channel = "channel_id";
    data.Notification.IntentData = *s.launchIntent;
    return data;
}

void AndroidNotificationCenter::SetLaunchIntent(std::optional<std::string> intentData) {
    // Setting the flag even for an empty intent keeps the environment variable from replacing the
    // caller's choice.
    State().intentSet = true;
    State().launchIntent = std::move(intentData);
}

void AndroidNotificationCenter::SetPermissionAnswer(PermissionStatus status, int pendingReads) {
    State().permission = status;
    State().pendingReads = pendingReads;
}

const std::vector<AndroidNotificationCenter::Scheduled>& AndroidNotificationCenter::ScheduledNotifications() {
    return State().scheduled;
}

const std::vector<AndroidNotificationChannel>& AndroidNotificationCenter::Channels() {
    return State().channels;
}

void AndroidNotificationCenter::Reset() {
    // Must come before the clearing, since a queued write reads the live state and would otherwise
    // record empty lists.
    eng::SaveQueue::DoNow(&State());
    // Ids restart at 1 and the environment variable is consulted again on the next intent query.
    State() = {};
}
