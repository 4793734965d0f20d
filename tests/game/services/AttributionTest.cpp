/*
 * Drives the attribution calls and the manager on top of them, then reads back recorded calls, log
 * lines and written files. The fixture scripts a conversion answer with no delay, Boot() brings up
 * the services and Step() runs frames. Answers arrive on a worker thread and must go through the
 * main-thread queue before they touch the log or game objects. The call records and the script are
 * static, so they are reset around each test.
 */
#include "engine/core/Checks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/time/MainThread.h"
#include "game/_Orrin3rd/Appsflyer/AppsFlyerManager.h"
#include "game/_Orrin3rd/ServicesSettings.h"
#include "game/_Orrin3rd/Sdk/AppsFlyer.h"
#include "tests/game/services/ServicesFixture.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace services {
namespace {

class Attribution : public ServicesTest {
protected:
    // The base set-up runs first. The script then gives each test a successful "Organic"
    // conversion, which a listener receives once a frame is stepped.
    void SetUp() override {
        ServicesTest::SetUp();
        AppsFlyer::Reset();
        AppsFlyer::SetScript({.conversion = "success", .conversionData = R"({"af_status":"Organic"})", .delaySeconds = 0.0});
    }
    void TearDown() override {
        AppsFlyer::Reset();
        ServicesTest::TearDown();
    }
};

TEST_F(Attribution, InitStartsTheServiceWithTheSettingsKeyAndThePackageId) {
    Boot();
    AppsFlyerManager& manager = *AppsFlyerManager::Instance();
    EXPECT_EQ(manager.devKey, ServicesSettings::Get().attributionDevKey);
    manager.Init();
    manager.Init(); // the mediation service may report twice
    const auto calls = AppsFlyer::GetCalls();
    // Two Init() calls give two inits and two starts: the manager has no once-only guard and
    // passes each call on.
    EXPECT_EQ(calls.inits, 2);
    EXPECT_EQ(calls.starts, 2);
    EXPECT_EQ(calls.lastAppId, "com.orrin.balloonguard");
    EXPECT_FALSE(calls.lastKeyEmpty);

    manager.devKey.clear(); // an empty key still reaches the service
    manager.Init();
    EXPECT_TRUE(AppsFlyer::GetCalls().lastKeyEmpty);
}

TEST_F(Attribution, ConversionCallbackArrivesOnTheServiceThreadAndLogsOnTheMainThread) {
    struct Listener : IAppsFlyerConversionData {
        // Atomic because the worker thread writes them while the test thread reads. onMain starts
        // as true, so reading false later proves that the callback ran and set it.
        std::atomic<bool> called{false}, onMain{true};
        void onConversionDataSuccess(const std::string& data) override {
            onMain = eng::MainThread::IsMainThread();
            AppsFlyer::AFLog("onConversionDataSuccess", data);
            // Set last: once the test sees true, onMain is stored and the log line has been handed
            // over.
            called = true;
        }
        void onConversionDataFail(const std::string&) override {}
        void onAppOpenAttribution(const std::string&) override {}
        void onAppOpenAttributionFailure(const std::string&) override {}
    } listener;
    AppsFlyer::initSDK("key", "app", &listener);
    AppsFlyer::startSDK();
    // Even with a delay of 0, startSDK() does not call the listener before it returns.
    EXPECT_FALSE(listener.called);
    Step(1);
    EXPECT_TRUE(listener.called);
    EXPECT_FALSE(listener.onMain);
    // The line was handed to the main thread and written in the same frame's queue pass.
    EXPECT_TRUE(harness->log().Contains("AppsFlyer: onConversionDataSuccess: {\"af_status\":\"Organic\"}"));
    // The listener lives on this test's stack, so it must be unregistered before the function
    // ends.
    AppsFlyer::RemoveListener(&listener);
}

TEST_F(Attribution, TouchingTheObjectModelFromTheServiceThreadIsCaughtThroughTheQueueItIsNot) {
    // The setting outlives this test, so the old value is kept and put back at the end.
    const bool fatal = eng::checks::Fatal();
    eng::checks::SetFatal(false); // the release behaviour: one error line, the call does nothing
    eng::GameObject* go = eng::GameObject::Create("Target");
    // The callbacks capture a handle, not the raw pointer, and check Get() for null, so an object
    // destroyed in the meantime would be skipped.
    eng::Handle<eng::GameObject> target(go);
    Sdk::Worker::After(0.0, [target] {
        if (eng::GameObject* o = target.Get())
            o->SetActive(false); // wrong: a service callback touching the game
    });
    Step(1);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "called from a thread other than the main thread"));
    Sdk::Worker::After(0.0, [target] {
        eng::MainThread::Post([target] {
            if (eng::GameObject* o = target.Get())
                o->SetActive(false); // right: handed to the main thread
        });
    });
    Step(1);
    EXPECT_FALSE(go->activeSelf());
    eng::checks::SetFatal(fatal);
}

TEST_F(Attribution, ManagerCallbacksWriteOneServiceLineEach) {
    Boot();
    AppsFlyerManager::Instance()->Init();
    Step(1);
    EXPECT_TRUE(harness->log().Contains("AppsFlyer: onConversionDataSuccess: "));
    // Called directly on the main thread, so the lines can be checked at once, with no further
    // Step().
    AppsFlyerManager::Instance()->onConversionDataFail("offline");
    AppsFlyerManager::Instance()->onAppOpenAttributionFailure("offline");
    EXPECT_TRUE(harness->log().Contains("AppsFlyer: onConversionDataFail: offline"));
    EXPECT_TRUE(harness->log().Contains("AppsFlyer: onAppOpenAttributionFailure: offline"));
}

TEST_F(Attribution, DeviceIdStaysAndRevenueReachesTheFile) {
    Sdk::SetFilesEnabled(true);
    const std::string id = AppsFlyer::getAppsFlyerId();
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(id.rfind("desktop-", 0), 0u);
    EXPECT_EQ(AppsFlyer::getAppsFlyerId(), id);
    AppsFlyerAdRevenue::start();
    AppsFlyer::logAdRevenue("AppLovin", "applovin_max", 0.0125, "USD", {{"placement", "BtnClaim_PopupWin"}});
    EXPECT_EQ(AppsFlyer::GetCalls().revenues, std::vector<std::string>{"AppLovin USD 0.0125"});
    std::ifstream in(Sdk::ServicesFolder() / "attribution.jsonl");
    std::string line;
    // Only the first line is read, so the revenue record must be the first thing written; asking
    // for the id and starting the revenue service may not put a line before it.
    ASSERT_TRUE(std::getline(in, line));
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["name"], "ad_revenue");
    EXPECT_DOUBLE_EQ(j["revenue"].get<double>(), 0.0125);
    EXPECT_EQ(j["parameters"]["placement"], "BtnClaim_PopupWin");
}

TEST_F(Attribution, TheKeyIsNeverLoggedNorWrittenToEventFiles) {
    Sdk::SetFilesEnabled(true);
    Boot();
    const std::string key = ServicesSettings::Get().attributionDevKey;
    // An empty key would be found at position 0 of any text, and the searches below would then
    // fail without saying anything about a leak.
    ASSERT_FALSE(key.empty());
    AppsFlyerManager::Instance()->Init();
    AppsFlyer::sendEvent("af_inters_call_show", {});
    Step(10);
    for (const auto& line : harness->log().Entries())
        EXPECT_EQ(line.message.find(key), std::string::npos) << line.message;
    // Counting the files keeps the loop from passing merely because the folder was empty.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Sdk::ServicesFolder())) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find(key), std::string::npos) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 2); // the attribution events and the notification plan at least
}

} // namespace
} // namespace services
