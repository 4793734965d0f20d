/*
 * Checks the singleton, the delegates and the two ways of publishing built on them.
 * NotificationService keeps an ordered chain per subject, in which duplicates count, while
 * Observer keeps a set per topic. Both find what to remove by delegate equality, so that is tested
 * first. The two also differ when a subscriber throws or changes the subscriptions during a call,
 * and the paired tests pin down those differences.
 */
#include "engine/core/Log.h"
#include "game/PluginPackages/Utilities/NotificationService.h"
#include "game/Scripts/Global/Singleton.h"
#include "game/Scripts/Observer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using KilnBase::DesignPattern::Observer;

namespace {

// A target whose count shows which method ran: OnPost adds 1 and OnOtherPost adds 100, so a mix-up
// can't pass for an extra call.
struct Counter {
    int calls = 0;
    std::vector<bool> payloads;
    void OnPost() { ++calls; }
    void OnOtherPost() { calls += 100; }
    void OnTopic(const std::any& data) {
        ++calls;
        // The pointer form of any_cast gives null for an empty or non-bool payload instead of
        // throwing, so such a notification still counts as a call but records nothing.
        if (const bool* b = std::any_cast<bool>(&data))
            payloads.push_back(*b);
    }
};

struct Made {
    // Kept outside MadeSingleton, so the count can be read without touching the singleton.
    static inline int constructed = 0;
    Made() { ++constructed; }
};
struct MadeSingleton : Singleton<MadeSingleton> {
    MadeSingleton() { ++Made::constructed; }
};

} // namespace

TEST(Singleton, FirstAccessCreatesTheOneInstance) {
    // Compared as a difference: two calls to Instance() may add only one construction.
    const int before = Made::constructed;
    MadeSingleton& a = MadeSingleton::Instance();
    MadeSingleton& b = MadeSingleton::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Made::constructed, before + 1);
}

TEST(Delegate, EqualityIsSameMethodOnSameTarget) {
    Counter a, b;
    using D = Delegate<void()>;
    // The two delegates are built separately yet compare equal, which is what lets a caller
    // unsubscribe without having kept the original.
    EXPECT_EQ(D::Bind<&Counter::OnPost>(&a), D::Bind<&Counter::OnPost>(&a));
    EXPECT_FALSE(D::Bind<&Counter::OnPost>(&a) == D::Bind<&Counter::OnPost>(&b));
    EXPECT_FALSE(D::Bind<&Counter::OnPost>(&a) == D::Bind<&Counter::OnOtherPost>(&a));
    // A lambda delegate is equal to its copies only.
    D lambda([] {});
    D copy = lambda;
    EXPECT_EQ(lambda, copy);
    // The same empty body is not enough. A lambda subscriber can therefore be removed only by
    // whoever kept the delegate or a copy of it.
    EXPECT_FALSE(lambda == D([] {}));
}

class BusTest : public ::testing::Test {
protected:
    NotificationService bus;
    using D = NotificationService::UpdateDelegator;
};

TEST_F(BusTest, DuplicatesAreCalledPerAppearanceAndRemoveTakesTheLastOne) {
    Counter c;
    bus.Add("RE001", D::Bind<&Counter::OnPost>(&c));
    bus.Add("RE001", D::Bind<&Counter::OnPost>(&c));
    bus.Post("RE001");
    EXPECT_EQ(c.calls, 2);

    // A delegate made afresh removes one of the two.
    bus.Remove("RE001", D::Bind<&Counter::OnPost>(&c));
    bus.Post("RE001");
    EXPECT_EQ(c.calls, 3);
    // Takes the last remaining entry, so the post that follows runs an empty chain and the count
    // stays at 3.
    bus.Remove("RE001", D::Bind<&Counter::OnPost>(&c));
    bus.Post("RE001");
    EXPECT_EQ(c.calls, 3);
}

TEST_F(BusTest, RemoveTakesTheLastOccurrenceSoOrderIsKept) {
    std::vector<std::string> order;
    D first([&] { order.push_back("first"); });
    D second([&] { order.push_back("second"); });
    bus.Add("s", first);
    bus.Add("s", second);
    bus.Add("s", first);
    // The chain is first, second, first. Dropping the last match leaves first, second; dropping
    // the earliest would leave second, first and fail the check below.
    bus.Remove("s", first);
    bus.Post("s");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(BusTest, UnknownSubjectsAndRemovalsDoNothing) {
    Counter c;
    bus.Remove("never", D::Bind<&Counter::OnPost>(&c));
    bus.Post("never");
    // A subscriber under another subject shows that the next post doesn't reach across subjects.
    bus.Add("other", D::Bind<&Counter::OnPost>(&c));
    bus.Post("never");
    EXPECT_EQ(c.calls, 0);
}

TEST_F(BusTest, AThrowingSubscriberIsLoggedAndTheRestStillRun) {
    eng::LogCapture log;
    Counter c;
    // Added ahead of the counter, so the counter's call proves that the chain carries on past the
    // exception.
    bus.Add("RE001", D([] { throw std::runtime_error("label gone"); }));
    bus.Add("RE001", D::Bind<&Counter::OnPost>(&c));
    EXPECT_NO_THROW(bus.Post("RE001"));
    EXPECT_EQ(c.calls, 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Exception, "label gone"));
}

TEST_F(BusTest, ChangesDuringAPostTakeEffectFromTheNextPost) {
    Counter added, removed;
    D removedDelegate = D::Bind<&Counter::OnPost>(&removed);
    // Runs on both posts. The first leaves the chain as this lambda and one added entry; the
    // second calls that entry once and appends another, which would wait for a third post. So
    // added.calls is 1, not 2, and the repeated Remove finds nothing.
    bus.Add("s", D([&] {
                bus.Add("s", D::Bind<&Counter::OnPost>(&added));
                bus.Remove("s", removedDelegate);
            }));
    bus.Add("s", removedDelegate);
    bus.Post("s");
    EXPECT_EQ(added.calls, 0);   // added during the post: not yet
    EXPECT_EQ(removed.calls, 1); // removed during the post: still called this time
    bus.Post("s");
    EXPECT_EQ(added.calls, 1);
    EXPECT_EQ(removed.calls, 1);
}

TEST_F(BusTest, DataPostsReachEverySubscriberWithTheSameData) {
    int seen = 0;
    NotificationService::Hashtable table{{"amount", 5}};
    bus.Add("s", NotificationService::Delegator([&](const NotificationService::Hashtable& d) {
                // The value must be stored as an int: this any_cast throws for any other type, and
                // at() throws when the key is absent.
                seen += std::any_cast<int>(d.at("amount"));
            }));
    bus.Post("s", table);
    bus.Post("s"); // the no-data chain of the same subject is separate
    // Would be 10 if the post without data also ran this subscriber.
    EXPECT_EQ(seen, 5);
}

class ObserverTest : public ::testing::Test {
protected:
    Observer observer;
    using CB = Observer::CallBackObserver;
};

TEST_F(ObserverTest, ASetHoldsEachCallbackOnceAndPassesThePayload) {
    Counter c;
    observer.AddObserver("ACTIVE_UI", CB::Bind<&Counter::OnTopic>(&c));
    // Equal to the callback already in the set, so it is not added again; the bus would have
    // called it twice.
    observer.AddObserver("ACTIVE_UI", CB::Bind<&Counter::OnTopic>(&c));
    observer.Notify("ACTIVE_UI", false);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.payloads, std::vector<bool>{false});

    observer.RemoveObserver("ACTIVE_UI", CB::Bind<&Counter::OnTopic>(&c));
    observer.Notify("ACTIVE_UI", true);
    // Both forms are tried after the removal, with and without a payload, and neither may raise
    // the count.
    observer.Notify("ACTIVE_UI");
    EXPECT_EQ(c.calls, 1);
}

// Removal needs no earlier AddObserver for the topic: it leaves an empty set behind and doesn't
// throw.
TEST_F(ObserverTest, RemovingFromAnUnknownTopicCreatesItsEmptySet) {
    Counter c;
    observer.RemoveObserver("never", CB::Bind<&Counter::OnTopic>(&c));
    EXPECT_TRUE(observer.CreateListObserverForTopic("never").empty());
}

// Unlike the bus, nothing is caught here. Callbacks run in the order they were added, so the one
// before the throw has run and the one after it is skipped.
TEST_F(ObserverTest, AThrowingCallbackStopsTheNotificationAndReachesTheNotifier) {
    int before = 0, after = 0;
    observer.AddObserver("ACTIVE_UI", CB([&](const std::any&) { ++before; }));
    observer.AddObserver("ACTIVE_UI", CB([](const std::any&) { throw std::runtime_error("boom"); }));
    observer.AddObserver("ACTIVE_UI", CB([&](const std::any&) { ++after; }));
    EXPECT_THROW(observer.Notify("ACTIVE_UI", true), std::runtime_error);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
}

TEST_F(ObserverTest, CallbacksMayChangeTheTopicWhileItIsNotified) {
    Counter later, removed;
    const CB removedCallback = CB::Bind<&Counter::OnTopic>(&removed);
    observer.AddObserver("ACTIVE_UI", CB([&](const std::any&) {
                             observer.AddObserver("ACTIVE_UI", CB::Bind<&Counter::OnTopic>(&later));
                             observer.RemoveObserver("ACTIVE_UI", removedCallback);
                         }));
    // Added after the callback that removes it, so it is still waiting its turn when the removal
    // happens. The bus would call it this once; here it is dropped at once.
    observer.AddObserver("ACTIVE_UI", removedCallback);
    observer.Notify("ACTIVE_UI", true);
    EXPECT_EQ(later.calls, 0);   // added now: called from the next notification
    EXPECT_EQ(removed.calls, 0); // removed now: not called any more
    observer.Notify("ACTIVE_UI", true);
    // The changing callback adds the same delegate again on this second pass, but the set keeps
    // one, so the count is 1.
    EXPECT_EQ(later.calls, 1);
}
