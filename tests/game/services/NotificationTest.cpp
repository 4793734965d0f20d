/*
 * Checks the thirty-day notification plan and the report sent when a notification opened the game.
 * A test sets the launch intent if it needs one, freezes the clock, boots and steps a few frames,
 * then reads the scheduled list and the analytics records. Planning happens without waiting for
 * the services, while the open report is held until they are ready. The notification centre keeps
 * its state across launches, so the fixture clears it explicitly.
 */
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/platform/WallClock.h"
#include "game/_Orrin3rd/Notifications/NotificationHelper.h"
#include "game/_Orrin3rd/Notifications/NotificationManager.h"
#include "game/_Orrin3rd/Sdk/AndroidNotificationCenter.h"
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"
#include "tests/game/services/ServicesFixture.h"

#include <set>

namespace services {
namespace {

using eng::WallClock;

class Notifications : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AndroidNotificationCenter::Reset();
        Firebase::FirebaseAnalytics::Reset();
    }
    void TearDown() override {
        // Ends the frozen time, which would otherwise carry over into later tests.
        WallClock::Set(std::nullopt);
        AndroidNotificationCenter::Reset();
        Firebase::FirebaseAnalytics::Reset();
        ServicesTest::TearDown();
    }
    /// Launches at a local time and runs until the services are ready.
    void LaunchAt(const char* when) {
        WallClock::TimePoint t;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(WallClock::Parse(when, t));
        WallClock::Freeze(t);
        Boot();
        Step(4);
    }
    int OpenReports() const {
        int n = 0;
        for (const auto& r : Firebase::FirebaseAnalytics::Records())
            n += r.name == "open_game_by_";
        // The comparison adds 1 for a match and 0 otherwise.
        return n;
    }
};

TEST_F(Notifications, ThirtyDaysOneNotificationADayNearTheLaunchHour) {
    // By d mod 4 = 0, 1, 2, 3: the hour of each day's notification; the hour stays inside its own day.
    struct Case {
        const char* launch;
        // Indexed by d % 4, the offsets from the launch hour are -2, +1, -1 and +2, limited to
        // 0..23. A launch at 20 gives 18, 21, 19, 22; at 23 the values 24 and 25 both become 23;
        // at 0 the values -2 and -1 both become 0.
        int hours[4];
    } cases[] = {
        {"2027-03-10T20:15", {18, 21, 19, 22}},
        {"2027-03-10T23:30", {21, 23, 22, 23}},
        {"2027-03-10T00:10", {0, 1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        // The framework has already run SetUp() once, so each pass ends that launch before
        // starting its own; the last SetUp() is matched by the framework's TearDown().
        TearDown();
        SetUp();
        LaunchAt(c.launch);
        const auto& plan = AndroidNotificationCenter::ScheduledNotifications();
        ASSERT_EQ(plan.size(), 30u);
        std::set<std::string> dates;
        for (int d = 1; d <= 30; ++d) {
            const WallClock::Local fire = WallClock::ToLocal(plan[static_cast<std::size_t>(d - 1)].notification.FireTime);
            // The day of the month may run past 31 and is carried over: d = 22 gives 32 March,
            // which is 1 April.
            const WallClock::Local expected = WallClock::ToLocal(WallClock::FromLocal({2027, 3, 10 + d, c.hours[d % 4], 0, 0}));
            EXPECT_EQ(fire.ToString(), expected.ToString()) << "day " << d;
            dates.insert(fire.ToString().substr(0, 10));
        }
        EXPECT_EQ(dates.size(), 30u); // one per calendar day
    }
}

TEST_F(Notifications, EachNotificationCarriesTheIndexOfItsText) {
    LaunchAt("2027-03-10T20:15");
    const auto& channels = AndroidNotificationCenter::Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].Id, "channel_id");
    EXPECT_EQ(channels[0].Name, "Default Channel");
    EXPECT_EQ(channels[0].Description, "Generic notifications");
    EXPECT_EQ(channels[0].Importance, NotificationImportance::High);
    auto config = eng::Assets::LoadSync<NotificationConfig>("NotificationConfig");
    ASSERT_TRUE(config);
    for (const auto& s : AndroidNotificationCenter::ScheduledNotifications()) {
        EXPECT_EQ(s.channel, "channel_id");
        // The intent data is the position of the text in the config, and it is what comes back
        // when the player taps. stoi throws on anything that does not start with a number, which
        // fails the test.
        const int index = std::stoi(s.notification.IntentData);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(config->NotiContents().size()));
        EXPECT_EQ(s.notification.Title, config->NotiContents()[static_cast<std::size_t>(index)].Tittle);
        EXPECT_EQ(s.notification.Text, config->NotiContents()[static_cast<std::size_t>(index)].Des);
    }
}

TEST_F(Notifications, ASecondLaunchReplacesThePlan) {
    LaunchAt("2027-03-10T20:15");
    ASSERT_EQ(AndroidNotificationCenter::ScheduledNotifications().size(), 30u);
    // Calls the base versions on purpose: this fixture's own TearDown() and SetUp() would clear
    // the notification centre, and with it the plan that should be replaced.
    ServicesTest::TearDown();
    ServicesTest::SetUp(); // a new launch; the device keeps what was scheduled
    Firebase::FirebaseAnalytics::Reset();
    LaunchAt("2027-03-12T08:40");
    const auto& plan = AndroidNotificationCenter::ScheduledNotifications();
    ASSERT_EQ(plan.size(), 30u);
    // Ids continue after the first launch's thirty, while the list still holds 30 entries and not
    // 60. The launch hour 8 plus the day 1 offset of +1 gives 09:00.
    EXPECT_EQ(plan.front().id, 31);
    EXPECT_EQ(WallClock::ToLocal(plan.front().notification.FireTime).ToString(), "2027-03-13 09:00:00");
}

TEST_F(Notifications, OpenFromANotificationIsReportedOnceReady) {
    // The intent must be a plain index as a whole: "3; rm -rf /" is refused although it begins
    // with a valid number, and so are "99" and "-1".
    struct Case {
        std::optional<std::string> intent;
        bool reported;
    } cases[] = {
        {"3", true}, {std::nullopt, false}, {"", false}, {"99", false}, {"-1", false}, {"3; rm -rf /", false}, {"abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intent.value_or("<opened normally>"));
        TearDown();
        SetUp();
        // Must come after SetUp(), which resets the notification centre, and before the launch
        // that reads it.
        AndroidNotificationCenter::SetLaunchIntent(c.intent);
        LaunchAt("2027-03-10T20:15");
        EXPECT_EQ(OpenReports(), c.reported ? 1 : 0);
        if (c.reported) {
            const auto& r = Firebase::FirebaseAnalytics::Records().back();
            ASSERT_EQ(r.parameters.size(), 1u);
            EXPECT_EQ(r.parameters[0].Name, "notice_");
            EXPECT_EQ(r.parameters[0].Text(), *c.intent);
        }
    }
}

TEST_F(Notifications, NoReportWhileTheServicesAreNotReady) {
    Firebase::FirebaseApp::SetScript({.failures = -1, .checkSeconds = 0.0});
    AndroidNotificationCenter::SetLaunchIntent("3");
    LaunchAt("2027-03-10T20:15");
    // 200 frames are about three seconds of game time, enough for several readiness checks to
    // fail.
    Step(200);
    EXPECT_EQ(OpenReports(), 0);
    EXPECT_EQ(AndroidNotificationCenter::ScheduledNotifications().size(), 30u); // the plan does not wait
}

TEST_F(Notifications, WithoutTextsEveryDayIsSkippedWithALogLine) {
    eng::GameObject* go = eng::GameObject::Create("Services");
    go->AddComponent<NotificationHelper>();
    // The config is assigned before the first frame, which is when the planning runs. With an
    // empty text list each of the 30 days logs one error and schedules nothing.
    go->AddComponent<NotificationManager>()->_data = NotificationConfig::FromJson(nlohmann::ordered_json::parse(R"({"notiContents": []})"), "test");
    Step(1);
    EXPECT_TRUE(AndroidNotificationCenter::ScheduledNotifications().empty());
    EXPECT_EQ(harness->log().Count(eng::LogLevel::Error), 30);
}

} // namespace
} // namespace services
