/*
 * Exercises the start-up check that decides whether the services may be used. FirebaseApp is
 * scripted with how often a check fails, how long it takes, whether its result is held back and
 * how many checks cannot start at all. FirebaseManager starts one check per second of scaled game
 * time until one succeeds or the limit of 60 is reached, and raises OnInitDone on the main thread.
 * The tests advance frames and compare the number of checks, log lines and announcements.
 */
#include "engine/core/Time.h"
#include "engine/time/MainThread.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "tests/game/services/ServicesFixture.h"

#include <thread>

namespace services {
namespace {

using Firebase::FirebaseApp;

class Readiness : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Records how often, on which thread and in which frame readiness was announced. It
        // captures this, so TearDown() has to remove it before the fixture goes away.
        OnReady = [this] {
            ++raised;
            raisedOnMainThread = eng::MainThread::IsMainThread();
            raisedInFrame = eng::Time::frameCount();
        };
        FirebaseManager::OnInitDone.Add(OnReady);
    }
    void TearDown() override {
        FirebaseManager::OnInitDone.Remove(OnReady);
        ServicesTest::TearDown();
    }
    FirebaseManager& Manager() { return *FirebaseManager::Instance(); }
    /// Frames covering `seconds` of game time at the fixed 1/65 s step.
    void RunSeconds(double seconds) { Step(static_cast<int>(seconds * 65.0) + 1); }

    // Kept as a member because Remove() needs the same handler that was given to Add().
    Event<>::Handler OnReady;
    int raised = 0;
    bool raisedOnMainThread = false;
    long long raisedInFrame = 0;
};

TEST_F(Readiness, ServicesAvailableAtTheFirstCheck) {
    Boot();
    EXPECT_FALSE(Manager().IsInitialized());
    Step(1); // the check starts before the first frame's updates
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 1);
    EXPECT_FALSE(Manager().IsInitialized());
    RunSeconds(3);
    EXPECT_TRUE(Manager().IsInitialized());
    // Three seconds would have allowed further checks; the first success stops them.
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 1);
    EXPECT_EQ(raised, 1);
    // The check finished on the stand-ins' thread; its handler ran on the main thread in the next frame.
    EXPECT_TRUE(raisedOnMainThread);
    EXPECT_EQ(raisedInFrame, 2);
    EXPECT_EQ(LogCount("Firebase is ready!"), 1);
}

TEST_F(Readiness, SixtyFailuresThenSilence) {
    FirebaseApp::SetScript({.failures = -1, .checkSeconds = 0.0});
    Boot();
    // At one check a second, 75 seconds leave room for 15 more than the limit, so a count of 60
    // shows that the manager gave up.
    RunSeconds(75);
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 60);
    EXPECT_EQ(LogCount("Could not resolve all Firebase dependencies: UnavailableOther"), 60);
    EXPECT_FALSE(Manager().IsInitialized());
    EXPECT_EQ(raised, 0);
}

TEST_F(Readiness, SuccessAfterFailuresIsAnnouncedOnce) {
    FirebaseApp::SetScript({.failures = 3, .checkSeconds = 0.0});
    Boot();
    RunSeconds(10);
    // Three failures and the success make four. The rest of the ten seconds starts no more.
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 4);
    EXPECT_EQ(LogCount("Could not resolve all Firebase dependencies"), 3);
    EXPECT_EQ(raised, 1);
}

TEST_F(Readiness, OverlappingChecksThatBothSucceedAnnounceReadinessOnce) {
    FirebaseApp::SetScript({.checkSeconds = 0.0, .hold = true});
    Boot();
    RunSeconds(2.5); // a check a second, none finished
    // 2.5 seconds become 163 frames, with checks starting at about 0, 1 and 2 seconds. An
    // unfinished check does not hold up the next one.
    ASSERT_EQ(FirebaseApp::HeldCount(), 3);
    // Releases results until none is held; the work is done in the condition.
    while (FirebaseApp::ReleaseOldest()) {
    }
    Step(2);
    EXPECT_TRUE(Manager().IsInitialized());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(LogCount("Firebase is ready!"), 1);
}

TEST_F(Readiness, TimeScaleZeroHoldsTheChecksAfterTheFirst) {
    FirebaseApp::SetScript({.failures = -1, .checkSeconds = 0.0});
    eng::Time::SetTimeScale(0.0f);
    Boot();
    RunSeconds(5);
    // The first check does not depend on the time scale, but the one-second wait before the next
    // does, so five seconds at scale 0 add nothing.
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 1);
    eng::Time::SetTimeScale(1.0f);
    RunSeconds(2.5);
    // One check from before plus two in the 2.5 seconds at normal speed.
    EXPECT_EQ(FirebaseApp::ChecksStarted(), 3);
}

TEST_F(Readiness, ACheckThatCannotStartIsLoggedAndCounted) {
    FirebaseApp::SetScript({.checkSeconds = 0.0, .startErrors = 2});
    Boot();
    RunSeconds(4);
    EXPECT_EQ(harness->log().Count(eng::LogLevel::Error), 2);
    EXPECT_TRUE(harness->log().Contains(eng::LogLevel::Error, "readiness check 1 could not be started"));
    // Attempts that could not start count too: two errors and one success make 3.
    EXPECT_EQ(Manager().TimeInit(), 3.0f);
    EXPECT_EQ(raised, 1);
}

TEST(ReadinessScript, EnvironmentTexts) {
    struct Case {
        const char* text;
        bool ok;
        int failures;
        double seconds;
    } cases[] = {
        {"available", true, 0, 0.05}, {"fail:3", true, 3, 0.05}, {"never", true, -1, 0.05},
        {"never,delay:1.5", true, -1, 1.5}, {"fail:", false, 0, 0}, {"fail:-2", false, 0, 0},
        {"sometimes", false, 0, 0},   {"delay:2", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Firebase::FirebaseApp::Script script;
        ASSERT_EQ(Firebase::FirebaseApp::ParseScript(c.text, script), c.ok);
        // The numbers in the refused rows are fillers and are not compared.
        if (c.ok) {
            EXPECT_EQ(script.failures, c.failures);
            EXPECT_DOUBLE_EQ(script.checkSeconds, c.seconds);
        }
    }
}

} // namespace
} // namespace services
