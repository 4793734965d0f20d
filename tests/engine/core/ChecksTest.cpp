// Misuse of the object model is caught where it happens: a null handle dereferenced, the object model
// called from another thread than the main one, and destroying from inside the destroy flush. Each writes
// one error line; release builds return early and go on, debug builds stop there.

#include "CoreFixture.h"

#include "engine/core/Checks.h"
#include "engine/core/World.h"

#include <thread>

using namespace eng;

namespace {

class Checks : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        wasFatal = checks::Fatal();
        // The release behaviour, in every build; the debug stop has its own test.
        checks::SetFatal(false);
    }
    void TearDown() override {
        checks::SetFatal(wasFatal);
        coretest::CoreTest::TearDown();
    }
    bool wasFatal = false;
};

TEST_F(Checks, ANullHandleDereferencedIsReportedAndReadsNull) {
    LogCapture log;
    GameObject* go = GameObject::Create("Short-lived");
    Handle<GameObject> handle(go);
    DestroyImmediate(go);
    EXPECT_EQ(handle.operator->(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "a null handle dereferenced"));
}

TEST_F(Checks, TheObjectModelRefusesCallsFromAnotherThread) {
    GameObject* go = GameObject::Create("Shared");
    auto* marker = go->AddComponent<coretest::Marker>();
    LogCapture log;
    GameObject* made = go;
    coretest::Marker* added = marker;
    // As a vendor callback that skipped the main-thread queue would.
    std::thread other([&] {
        made = GameObject::Create("FromAWorker");
        added = go->AddComponent<coretest::Marker>();
        go->SetActive(false);
        marker->SetEnabled(false);
        Destroy(go);
        DestroyImmediate(marker);
    });
    other.join();
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 6);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameObject::SetActive: called from a thread other than the main"));
    // Nothing changed.
    EXPECT_EQ(World::Get().Find("FromAWorker"), nullptr);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(marker->enabled());
    EXPECT_FALSE(go->destroyRequested());
    EXPECT_EQ(go->GetComponents<coretest::Marker>().size(), 1u);
}

// Destroys more than it should from its destroy hook.
class GreedyDestroyer : public Component {
public:
    enum class How { LoadScene, UnloadScene, Clear, Flush };
    static inline How how = How::LoadScene;
    void OnDestroy() override {
        World& w = World::Get();
        switch (how) {
        case How::LoadScene:
            w.LoadScene("");
            break;
        case How::UnloadScene:
            w.UnloadScene(gameObject()->scene());
            break;
        case How::Clear:
            w.Clear();
            break;
        case How::Flush:
            w.FlushDestroyed();
            break;
        }
    }
};

TEST_F(Checks, DestroyingFromInsideTheDestroyFlushIsRefused) {
    using How = GreedyDestroyer::How;
    for (How how : {How::LoadScene, How::UnloadScene, How::Clear, How::Flush}) {
        SCOPED_TRACE(static_cast<int>(how));
        TearDown();
        SetUp();
        GreedyDestroyer::how = how;
        Handle<GameObject> bystander = GameObject::Create("Bystander");
        Handle<GameObject> other = GameObject::Create("AlsoMarked");
        GameObject* greedy = GameObject::Create("Greedy");
        greedy->AddComponent<GreedyDestroyer>();
        Handle<GameObject> greedyHandle(greedy);
        LogCapture log;
        Destroy(greedy);
        Destroy(other.Get());
        Frame();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "from inside the destroy flush"));
        EXPECT_FALSE(greedyHandle);
        EXPECT_FALSE(other) << "the flush finished its own work";
        EXPECT_TRUE(bystander) << "nothing else was destroyed";
        Frame();
        EXPECT_TRUE(bystander);
    }
}

#ifndef NDEBUG
TEST_F(Checks, DebugBuildsStopAtTheFailedCheck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            checks::SetFatal(true);
            Handle<GameObject> nothing;
            (void)nothing->name;
        },
        "a null handle dereferenced");
}
#endif

} // namespace
