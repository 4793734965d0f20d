/*
 * Follows remote settings through their three sources: the default in the table, the value cached
 * in the key-value store under "RemoteVariable_" plus the key, and the value fetched from the
 * server. RemoteConfigControl loads defaults and cache when it is activated, then fetches over the
 * next frames. Only a fetch that succeeds and can be activated changes the table and the cache,
 * but OnFetchDone is raised after failures as well. Cached values and the server script therefore
 * have to be in place before Boot().
 */
#include "engine/core/GameObject.h"
#include "engine/storage/KeyValueStore.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"
#include "tests/game/services/ServicesFixture.h"

namespace services {
namespace {

using Firebase::FirebaseRemoteConfig;
using Key = EnumRemoteVarible;

class RemoteConfig : public ServicesTest {
protected:
    eng::KeyValueStore& Store() { return eng::KeyValueStore::Default(); }
    RemoteConfigControl& Control() { return *RemoteConfigControl::Instance(); }

    /// Boots the services with the server answering `script` and runs until the fetch has been handled.
    void BootAndFetch(FirebaseRemoteConfig::Script script) {
        FirebaseRemoteConfig::DefaultInstance().SetScript(script);
        Boot();
        // Tests that loop over several launches reuse one fixture object, so the count of the
        // previous pass has to be cleared.
        fetchDone = 0;
        OnFetch = [this] { ++fetchDone; };
        // Boot() runs no frame, so a handler added after it is still in time for the fetch's
        // answer.
        RemoteConfigControl::OnFetchDone.Add(OnFetch);
        Step(8);
        // Removed at once because it captures this, and so that a later fetch in the same test is
        // not counted.
        RemoteConfigControl::OnFetchDone.Remove(OnFetch);
    }

    int fetchDone = 0;
    Event<>::Handler OnFetch;
};

TEST_F(RemoteConfig, EveryKeyHasAnEntryOfTheKindItsReadersExpect) {
    Boot();
    using K = Key;
    // The index is the position of the held type in the value variant: 1 for the on/off keys, and
    // 3 for the whole-number keys below.
    for (K key : {K::open_ad_on_off, K::inter_ad_on_off, K::mrec_ad_on_off, K::banner_ad_on_off, K::native_ad_on_off,
                  K::offline_play_on_off})
        EXPECT_EQ(Control().GetValue(key).index(), 1u) << ToString(key);
    for (K key : {K::inter_ad_capping_time, K::open_ad_capping_time, K::time_pause_to_show_AOA, K::level_show_rate,
                  K::time_refresh_banner, K::time_auto_hide_collap_banner})
        EXPECT_EQ(Control().GetValue(key).index(), 3u) << ToString(key);
    for (K key : {K::OPEN_AD_UNIT_ID, K::NATIVE_AD_UNIT_ID, K::MREC_AD_UNIT_ID, K::INTER_IMAGE_AD_UNIT_ID,
                  K::BANNER_AD_UNIT_ID_COLLAPSIBLE})
        EXPECT_TRUE(Control().GetString(key).has_value()) << ToString(key);
    // A key without an entry, or with one of the wrong kind, is logged as an error on reading, so
    // silence here confirms the reads above.
    EXPECT_FALSE(harness->log().Contains(eng::LogLevel::Error, "RemoteConfigControl"));
}

TEST_F(RemoteConfig, CachedValueBeatsTheDefaultFromTheFirstFrame) {
    // Written before Boot(), because the control reads the cache while it starts. 99 differs from
    // the table's 30, so the source of the value is plain.
    Store().SetLong("RemoteVariable_inter_ad_capping_time", 99);
    Store().SetBool("RemoteVariable_inter_ad_on_off", false);
    Boot(); // no frame has run yet
    EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 99);
    EXPECT_FALSE(Control().GetBool(Key::inter_ad_on_off, true));
    EXPECT_EQ(Control().GetLong(Key::open_ad_capping_time), 15); // the table's default
}

TEST_F(RemoteConfig, SuccessfulFetchCopiesEveryKeyIntoTableAndCache) {
    // The server sends text, and the entry's kind decides how it is read: "45" becomes the number
    // 45 and "false" a bool.
    BootAndFetch({.fetch = "success", .values = {{"inter_ad_capping_time", "45"}, {"inter_ad_on_off", "false"},
                                                  {"OPEN_AD_UNIT_ID", "remote-unit"}}});
    EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 45);
    EXPECT_FALSE(Control().GetBool(Key::inter_ad_on_off, true));
    EXPECT_EQ(Control().GetString(Key::OPEN_AD_UNIT_ID), "remote-unit");
    EXPECT_EQ(Store().GetLong("RemoteVariable_inter_ad_capping_time"), 45);
    EXPECT_EQ(Store().GetString("RemoteVariable_OPEN_AD_UNIT_ID"), "remote-unit");
    // A key the server does not send is stored with the default handed over before the fetch.
    EXPECT_EQ(Store().GetLong("RemoteVariable_open_ad_capping_time", -1), 15);
    EXPECT_EQ(fetchDone, 1);
    EXPECT_EQ(LogCount("Remote data loaded and ready"), 1);
}

// The cached 12 differs from both the default 30 and the server's 45, so each check shows which
// source won. The other key has no cached value and must stay at its default of 15, not the
// server's 3.
TEST_F(RemoteConfig, FetchThatFailsChangesNothing) {
    for (const char* outcome : {"failure", "throttled", "pending", "cancelled"}) {
        SCOPED_TRACE(outcome);
        TearDown();
        SetUp();
        Store().SetLong("RemoteVariable_inter_ad_capping_time", 12);
        BootAndFetch({.fetch = outcome, .values = {{"inter_ad_capping_time", "45"}, {"open_ad_capping_time", "3"}}});
        EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 12);
        EXPECT_EQ(Control().GetLong(Key::open_ad_capping_time), 15);
        EXPECT_FALSE(Store().HasKey("RemoteVariable_open_ad_capping_time"));
        // The event is raised even though nothing was loaded, so code waiting for the fetch can go
        // on.
        EXPECT_EQ(fetchDone, 1);
        EXPECT_EQ(LogCount("Remote data loaded and ready"), 0);
    }
    // The cancelled outcome is the last pass of the loop, so its message is in the current log.
    EXPECT_TRUE(harness->log().Contains("Fetch canceled."));
}

TEST_F(RemoteConfig, FetchedValuesThatCannotBeActivatedChangeNothing) {
    // The fetch itself succeeds, but the downloaded values cannot be made current. They must not
    // reach the table or the cache, and the event still fires once.
    BootAndFetch({.fetch = "success", .activate = false, .values = {{"inter_ad_capping_time", "45"}}});
    EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 30);
    EXPECT_FALSE(Store().HasKey("RemoteVariable_inter_ad_capping_time"));
    EXPECT_EQ(fetchDone, 1);
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "could not be activated"));
}

TEST_F(RemoteConfig, NoServerMeansDefaultsAndNothingCached) {
    FirebaseRemoteConfig::DefaultInstance().SetScript(std::nullopt); // and no server file in the data folder
    Boot();
    Step(8);
    EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 30);
    EXPECT_FALSE(Store().HasKey("RemoteVariable_inter_ad_capping_time"));
    EXPECT_TRUE(harness->log().Contains("Fetch failed for unknown reason"));
}

TEST_F(RemoteConfig, FailedFetchAfterAnEarlierSuccessDoesNotActivate) {
    BootAndFetch({.fetch = "success", .values = {{"inter_ad_capping_time", "45"}}});
    ASSERT_EQ(LogCount("Remote data loaded and ready"), 1);
    // With the cached entry deleted, a wrongly repeated copy would show itself by writing it
    // again.
    Store().DeleteKey("RemoteVariable_inter_ad_capping_time");
    // The service's last status still says success; this fetch itself was cancelled.
    FirebaseRemoteConfig::DefaultInstance().SetScript(FirebaseRemoteConfig::Script{.fetch = "cancelled", .values = {}});
    // Starts a second fetch on the running control, without a new launch.
    Control().Init();
    Step(4);
    // The 1 is from the first fetch; the second must not add another.
    EXPECT_EQ(LogCount("Remote data loaded and ready"), 1);
    EXPECT_FALSE(Store().HasKey("RemoteVariable_inter_ad_capping_time"));
}

TEST_F(RemoteConfig, UnreadableRemoteValueKeepsItsValueAndTheOtherKeysStillCopy) {
    BootAndFetch({.fetch = "success",
                  .values = {{"open_ad_on_off", "maybe"}, {"inter_ad_capping_time", "abc"}, {"open_ad_capping_time", "7"},
                             {"BANNER_AD_UNIT_ID_NORMAL", "late-key"}}});
    // "maybe" is no bool, so the default of true stays. The failure concerns this key alone, and
    // the readable keys are still copied.
    EXPECT_TRUE(Control().GetBool(Key::open_ad_on_off));
    EXPECT_EQ(Control().GetLong(Key::inter_ad_capping_time), 30);
    // A value that cannot be read is not cached either, so it cannot come back at the next launch.
    EXPECT_FALSE(Store().HasKey("RemoteVariable_inter_ad_capping_time"));
    EXPECT_EQ(Control().GetLong(Key::open_ad_capping_time), 7);
    EXPECT_EQ(Control().GetString(Key::BANNER_AD_UNIT_ID_NORMAL), "late-key");
    EXPECT_EQ(fetchDone, 1);
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "\"inter_ad_capping_time\" cannot be read as LongValue"));
}

TEST_F(RemoteConfig, MissingDuplicateAndMistypedKeysGiveTheReadersDefault) {
    auto table = RemoteVariableInfoSO::FromJson(
        nlohmann::ordered_json::parse(R"({"remoteVariableInfos": [
            {"Type": "inter_ad_capping_time", "TypeVariable": "LongValue", "DefaultValueLong": 10},
            {"Type": "inter_ad_capping_time", "TypeVariable": "LongValue", "DefaultValueLong": 20},
            {"Type": "no_such_key", "TypeVariable": "LongValue"},
            {"Type": "open_ad_on_off", "TypeVariable": "LongValue", "DefaultValueLong": 1},
            {"Type": "level_show_rate", "TypeVariable": "LongValue", "DefaultValueLong": 4}]})"),
        "test table");
    eng::GameObject* go = eng::GameObject::Create("Services");
    // The object is inactive while the component is added, so the table can be assigned before
    // activation loads it. The reads below follow with no frame in between.
    go->SetActive(false);
    auto* control = go->AddComponent<RemoteConfigControl>();
    control->_remoteVariableInfoSO = table;
    go->SetActive(true);

    EXPECT_EQ(control->GetLong(Key::inter_ad_capping_time), 10); // the first entry stays
    EXPECT_EQ(control->GetLong(Key::level_show_rate), 4);        // entries after the duplicate still load
    // With no entry in the table the caller's default of 15 is returned, while GetValue() reports
    // the empty alternative.
    EXPECT_EQ(control->GetLong(Key::time_refresh_banner, 15), 15);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(control->GetValue(Key::time_refresh_banner)));
    // The stored number 1 is not converted. The result is the caller's default of true, and the
    // error line checked below shows that the kind did not match.
    EXPECT_TRUE(control->GetBool(Key::open_ad_on_off, true)); // holds a number, read as a bool
    EXPECT_EQ(control->GetString(Key::OPEN_AD_UNIT_ID, "fallback"), "fallback");
    // Each problem in the table has its own error line, so one bad entry neither hides the others
    // nor stops the loading.
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "lists \"inter_ad_capping_time\" twice"));
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "\"no_such_key\" is no remote key"));
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "has no entry \"time_refresh_banner\""));
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "\"open_ad_on_off\" holds a whole number, not a bool"));
}

} // namespace
} // namespace services
