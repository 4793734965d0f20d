/*
 * Calls to the analytics front are checked by what reaches the recording Firebase and AppsFlyer
 * services behind it. Sent() turns the Firebase records into text lines and empties them, so each
 * check sees only what came since the previous one. Most tests boot the services first and then
 * call the front or raise FirebaseManager::OnInitDone, which sends the user properties. The
 * records and the wall clock are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include "engine/platform/WallClock.h"
#include "engine/storage/KeyValueStore.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"
#include "tests/game/services/ServicesFixture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace services {
namespace {

using Firebase::FirebaseAnalytics;

/// "name" or "name placement= error=" for each event recorded since the last call.
std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& r : FirebaseAnalytics::Records()) {
        // A record that is not an event is a user property and becomes "name=value", such as
        // "level=1". Event parameters follow the name in the order they were given.
        std::string line = r.kind == "event" ? r.name : r.name + "=" + r.value;
        for (const auto& p : r.parameters)
            line += " " + p.Name + "=" + p.Text();
        out.push_back(line);
    }
    FirebaseAnalytics::Reset();
    return out;
}

class Analytics : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Comes after the base set-up, so anything recorded during it is dropped as well.
        FirebaseAnalytics::Reset();
        AppsFlyer::Reset();
    }
    void TearDown() override {
        // Ends any frozen time; otherwise the date set by one test would still hold in the next.
        eng::WallClock::Set(std::nullopt);
        FirebaseAnalytics::Reset();
        AppsFlyer::Reset();
        ServicesTest::TearDown();
    }
    AnalyticsManager& Front() { return *AnalyticsManager::Instance(); }
};

// An absent value differs from an empty one. With a placement, an absent error counts as empty.
// With an empty placement, an empty error sends "placement=" alone, a real error sends no
// parameters, and an absent one sends nothing. An absent placement sends nothing either.
TEST_F(Analytics, AdsEventParametersFollowPlacementAndError) {
    Boot();
    using Opt = std::optional<std::string>;
    struct Case {
        Opt placement, error;
        const char* sent; // nullptr: nothing sent, an error logged
    } cases[] = {
        {"BtnClaim_PopupWin", "", "inters_call_show placement=BtnClaim_PopupWin error="},
        {"BtnClaim_PopupWin", "no fill", "inters_call_show placement=BtnClaim_PopupWin error=no fill"},
        {"BtnClaim_PopupWin", std::nullopt, "inters_call_show placement=BtnClaim_PopupWin error="},
        {"", "", "inters_call_show placement="},
        {"", "no fill", "inters_call_show"},
        {std::nullopt, "", nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.placement.value_or("<absent>")) + " / " + c.error.value_or("<absent>"));
        // Without this, an error logged by an earlier case could satisfy the check for this one.
        harness->log().Clear();
        Front().LogAdsEvent("inters_call_show", c.placement, c.error);
        const auto sent = Sent();
        if (c.sent) {
            EXPECT_EQ(sent, std::vector<std::string>{c.sent});
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "LogAdsEvent(\"inters_call_show\")"));
        }
    }
}

// Of the counts 1 to 10 only 3, 5, 6, 8 and 9 are reported, each to both services and with the
// count as the end of the event name.
TEST_F(Analytics, InterstitialDisplayReportsOnlyAtTheReportPoints) {
    Boot();
    std::vector<std::string> analytics;
    for (int counter = 1; counter <= 10; ++counter) {
        // The report reads the stored counter, so the counter has to be raised before each call.
        UserInfo::Instance().IncreaseInterAdsCounter();
        ASSERT_EQ(UserInfo::Instance().GetInterAdsCounter(), counter);
        Front().LogInterDisplayed();
        for (const auto& s : Sent())
            analytics.push_back(s);
    }
    EXPECT_EQ(analytics, (std::vector<std::string>{"ad_inter_displayed_3", "ad_inter_displayed_5", "ad_inter_displayed_6",
                                                   "ad_inter_displayed_8", "ad_inter_displayed_9"}));
    EXPECT_EQ(AppsFlyer::GetCalls().events,
              (std::vector<std::string>{"af_inter_displayed_3", "af_inter_displayed_5", "af_inter_displayed_6",
                                        "af_inter_displayed_8", "af_inter_displayed_9"}));
}

TEST_F(Analytics, OperationsSendTheirNamesAndParametersInOrder) {
    Boot();
    Front().LogLevelStartNoParamEvent();
    Front().LogLevelStartEvent("LVL002");
    Front().LogLevelCompleteEvent("LVL002");
    Front().LogLevelFailEvent("LVL003", "2");
    Front().LogEarnVirtualCurrencyEvent("coin", "50", "win");
    Front().LogSpendVirtualCurrencyEvent("coin", "300", "BALL005");
    // The argument becomes part of the event name, giving "check_point12" and no parameter.
    Front().LogEventCheckPoint("12");
    // The three arguments are the event name, the parameter name and its value.
    Front().LogEvent("open_game_by_", "notice_", "3");
    FirebaseAnalytics::LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.0125}}); // direct
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "level_start", "level_start level=LVL002", "level_complete level=LVL002",
                          "level_fail level=LVL003 failcount=2",
                          "earn_virtual_currency virtualCurrencyName=coin value=50 source=win",
                          "spend_virtual_currency virtualCurrencyName=coin value=300 item_name=BALL005",
                          "check_point12", "open_game_by_ notice_=3",
                          "ad_impression ad_platform=AppLovin value=0.0125"}));
}

TEST_F(Analytics, ServiceErrorsAreLoggedExceptForTheInterstitialReport) {
    Boot();
    // Only the next call fails. The front catches that failure and logs it, and the event is lost
    // rather than sent later.
    FirebaseAnalytics::FailNextCalls(1);
    EXPECT_NO_THROW(Front().LogEvent("level_start"));
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "failed to take the event \"level_start\""));
    EXPECT_TRUE(Sent().empty());
    // Brings the counter to exactly 3, a report point. At a count that is not reported the service
    // would not be called and nothing could be thrown.
    UserInfo::Instance().IncreaseInterAdsCounter(3 - UserInfo::Instance().GetInterAdsCounter());
    FirebaseAnalytics::FailNextCalls(1);
    EXPECT_THROW(Front().LogInterDisplayed(), std::runtime_error);
}

// days_played counts the different dates with a launch, while retent_type counts full 24-hour days
// since the first launch. On 6 January at 09:00 only 23 hours have passed, so they read 2 and 0.
// On 6 February it is 31 days and 23 hours, giving 3 and 31; a year later 365 more days make 396,
// with days_played at 4.
TEST_F(Analytics, UserPropertiesAcrossLaunchDates) {
    struct Launch {
        const char* when;
        const char* days;       // the property
        int storedDays;         // "days_played" in the store, 0 when absent
        const char* retent;
    } launches[] = {
        {"2027-01-05T10:00", "1", 0, "0"},   // first launch
        {"2027-01-05T18:00", "1", 0, "0"},   // same day
        {"2027-01-06T09:00", "2", 2, "0"},   // next day, less than 24 hours after the first
        {"2027-02-06T09:00", "3", 3, "31"},  // a month later, same day of the month
        {"2028-02-06T09:00", "4", 4, "396"}, // a year later
    };
    eng::WallClock::TimePoint first;
    ASSERT_TRUE(eng::WallClock::Parse(launches[0].when, first));
    // Frozen before the boot, so nothing during it can take the real date as the first launch.
    eng::WallClock::Freeze(first);
    Boot();
    for (const auto& l : launches) {
        SCOPED_TRACE(l.when);
        eng::WallClock::TimePoint now;
        ASSERT_TRUE(eng::WallClock::Parse(l.when, now));
        eng::WallClock::Freeze(now);
        FirebaseManager::OnInitDone.Raise(); // what each launch's readiness does
        EXPECT_EQ(Sent(), (std::vector<std::string>{"level=1", std::string("retent_type=") + l.retent,
                                                    std::string("days_played=") + l.days}));
        auto& store = eng::KeyValueStore::Default();
        // On the first date the property already says 1 but the store has no key yet; the count is
        // written from the second date on.
        EXPECT_EQ(store.HasKey("days_played") ? store.GetInt("days_played") : 0, l.storedDays);
        EXPECT_EQ(store.GetDateTime("lastTimePlay", {}), now);
    }
    // Later launches must not overwrite the first time, since the retention days are measured from
    // it.
    EXPECT_EQ(eng::KeyValueStore::Default().GetDateTime("firstTimePlay", {}), first);
}

TEST_F(Analytics, LevelPropertyFollowsTheHighestLevelReached) {
    Boot();
    bool loaded = false;
    TabulaImpl::DataManager::Instance().InitData([&] { loaded = true; });
    // Loading reports its end through a callback, so frames are run until it fires and the level
    // is passed only after that.
    ASSERT_TRUE(harness->RunUntil([&] { return loaded; }));
    UserInfo::Instance().OnPassedLevel("LVL003");
    // The stored level counts from zero, so LVL003 is kept as 2 and sent as 2 + 1 = 3.
    EXPECT_EQ(eng::KeyValueStore::Default().GetInt("high_level", -1), 2);
    // Drops earlier records, so the first line read below comes from the raise that follows.
    FirebaseAnalytics::Reset();
    FirebaseManager::OnInitDone.Raise();
    EXPECT_EQ(Sent().front(), "level=3");
}

TEST_F(Analytics, AnEventFileOverItsLimitMakesRoomAtTheFirstEventOfARun) {
    Sdk::SetFilesEnabled(true);
    const auto file = Sdk::ServicesFolder() / "analytics.jsonl";
    // The stream is a temporary that closes at the end of this statement, so all 4,194,305 bytes,
    // one over 4 MiB, are on disk before the first event.
    std::ofstream(file) << std::string(4u * 1024u * 1024u + 1u, 'x');
    FirebaseAnalytics::LogEvent("level_start");
    FirebaseAnalytics::LogEvent("level_complete");
    // The old content is moved whole to the ".1" file, which therefore keeps its exact size.
    EXPECT_EQ(std::filesystem::file_size(file.string() + ".1"), 4u * 1024u * 1024u + 1u);
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    // Both events are in the new file: the first one started it and the second was appended
    // without moving it again.
    EXPECT_EQ(lines, 2);
}

} // namespace
} // namespace services
