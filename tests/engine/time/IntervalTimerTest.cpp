/*
 * Checks repeating interval timers and the Disposable handles that end them, by stepping an engine
 * through frames of fixed length and counting what ran. A Disposable ends through Dispose or with
 * the owner it was tied to by AddTo, and its copies share one state. Frames of 0.125 s and periods
 * of 0.25 s are exact in binary, so the expected frame numbers involve no rounding.
 */
#include "TimeFixture.h"

#include "engine/time/IntervalTimer.h"

using namespace eng;
using timetest::Owner;
using timetest::TimeTest;

namespace {

using Intervals = TimeTest;
using Subscriptions = TimeTest;

TEST_F(Intervals, FirstTickAfterOnePeriodThenEveryPeriodUntilDisposed) {
    std::vector<std::pair<long long, long long>> ticks; // (frame, tick number)
    Disposable timer =
        IntervalTimer::Every(0.25f, [&ticks](long long n) { ticks.emplace_back(Time::frameCount(), n); });
    // 0.25 s is two of these frames, so six frames give ticks in frames 2, 4 and 6, numbered from
    // 0.
    Run(6, 0.125);
    EXPECT_EQ((std::vector<std::pair<long long, long long>>{{2, 0}, {4, 1}, {6, 2}}), ticks);

    timer.Dispose();
    timer.Dispose(); // harmless
    EXPECT_TRUE(timer.IsDisposed());
    Run(4, 0.125);
    EXPECT_EQ(3u, ticks.size());
    EXPECT_EQ(0u, IntervalTimer::ActiveCount());
}

// The win popup's re-pause ticker: tied to the popup, it goes on while the popup is closed (deactivated)
// and ends when the popup object is destroyed.
TEST_F(Intervals, TiedToAnOwnerItSurvivesDeactivationAndEndsWithDestruction) {
    Owner* popup = MakeOwner("PopupWin");
    int ticks = 0;
    Disposable ticker = IntervalTimer::Every(0.25f, [&ticks] { ++ticks; }).AddTo(popup);

    popup->gameObject()->SetActive(false);
    Run(2, 0.125);
    EXPECT_EQ(1, ticks);
    EXPECT_FALSE(ticker.IsDisposed());

    Destroy(popup->gameObject());
    EXPECT_FALSE(ticker.IsDisposed()) << "destruction takes effect at the end of the frame";
    // This third frame brings the timer only to 0.375 s, short of its second tick at 0.5 s, so the
    // count stays 1.
    Run(1, 0.125);
    EXPECT_TRUE(ticker.IsDisposed());
    Run(4, 0.125);
    EXPECT_EQ(1, ticks);
    EXPECT_EQ(0u, IntervalTimer::ActiveCount());
}

TEST_F(Intervals, DisposingFromItsOwnTickStopsIt) {
    // Declared before the callback so that the tick can reach its own handle by reference. A zero
    // period ticks once a frame, so five frames would give 5 without the Dispose.
    Disposable timer;
    int ticks = 0;
    timer = IntervalTimer::Every(0.0f, [&] {
        if (++ticks == 2)
            timer.Dispose();
    });
    Run(5, 0.125);
    EXPECT_EQ(2, ticks);
}

TEST_F(Subscriptions, DisposeRunsOnceAndAtTheMomentTheOwnerIsDestroyed) {
    Owner* owner = MakeOwner();
    int disposed = 0;
    Disposable sub = Disposable::Create([&disposed] { ++disposed; }).AddTo(owner);
    Disposable copy = sub;

    DestroyImmediate(owner->gameObject());
    EXPECT_EQ(1, disposed) << "an event listener must not outlive its owner, not even until the next frame";
    EXPECT_TRUE(copy.IsDisposed());
    copy.Dispose();
    EXPECT_EQ(1, disposed);
}

TEST_F(Subscriptions, TyingToAGoneOwnerEndsItAtOnceAndAnEmptyOneIsDisposed) {
    int disposed = 0;
    // With no owner to wait for, AddTo runs the dispose action before it returns.
    Disposable::Create([&disposed] { ++disposed; }).AddTo(static_cast<Component*>(nullptr));
    EXPECT_EQ(1, disposed);

    Disposable empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty.IsDisposed());
    empty.Dispose();
}

TEST_F(Subscriptions, ObjectOwnerStandsForItsTransform) {
    GameObject* go = GameObject::Create("Popup");
    int disposed = 0;
    Disposable::Create([&disposed] { ++disposed; }).AddTo(go);
    go->SetActive(false);
    EXPECT_EQ(0, disposed);
    DestroyImmediate(go);
    EXPECT_EQ(1, disposed);
}

} // namespace
