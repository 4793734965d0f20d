#include "StorageFolder.h"

#include "engine/core/Engine.h"
#include "engine/storage/AtomicWriteFile.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SaveQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace eng;

namespace {

// Counts the atomic writes made while it lives (each flushes its file and its folder).
class WriteCounter {
public:
    WriteCounter() { MeasureFlushes(&times); }
    ~WriteCounter() { MeasureFlushes(nullptr); }
    std::uint64_t Writes() const { return times.calls / 2; }

private:
    FlushTimes times;
};

// Saves asked for during a frame wait for its end, after the destroy flush; each owner's is done once, the
// last one asked for, in the order first asked. Pause and quit do what is pending at once; with no engine
// doing saves, a save is done when asked.
TEST(SaveQueue, SavesAskedForInAFrameAreDoneOnceAfterItsDestroyFlush) {
    std::vector<std::string> done;
    int a = 0, b = 0;
    {
        Engine engine;
        InitSaves(engine);
        InitSaves(engine);
        engine.AddHook(FramePhase::Update, [&] {
            SaveQueue::Request(&a, [&] { done.push_back("a1"); });
            SaveQueue::Request(&b, [&] { done.push_back("b"); });
            SaveQueue::Request(&a, [&] { done.push_back("a2"); });
        });
        engine.AddHook(FramePhase::Destroy, [&] { done.push_back("destroy phase"); });
        engine.Step(1.0 / 65);
        EXPECT_EQ(done, (std::vector<std::string>{"destroy phase", "a2", "b"}));
        engine.Step(1.0 / 65);
        EXPECT_EQ(done.size(), 6u) << "asked for again in the next frame, done again at its end";

        struct Case {
            const char* name;
            std::function<void()> event;
        };
        const Case events[] = {{"pause", [&] { engine.Pause(true); }},
                               {"resume", [&] { engine.Pause(false); }},
                               {"quit", [&] { engine.Quit(); }}};
        for (const Case& c : events) {
            done.clear();
            SaveQueue::Request(&a, [&] { done.push_back("a"); });
            EXPECT_TRUE(SaveQueue::IsPending(&a)) << c.name;
            c.event();
            EXPECT_EQ(done, std::vector<std::string>{"a"}) << c.name;
        }

        // Done now, cancelled, or still pending when the engine goes.
        done.clear();
        SaveQueue::Request(&a, [&] { done.push_back("a"); });
        SaveQueue::Request(&b, [&] { done.push_back("b"); });
        EXPECT_TRUE(SaveQueue::DoNow(&a));
        EXPECT_FALSE(SaveQueue::DoNow(&a));
        SaveQueue::Cancel(&b);
        SaveQueue::Request(&b, [&] { done.push_back("b at the end"); });
    }
    EXPECT_EQ(done, (std::vector<std::string>{"a", "b at the end"}));

    done.clear();
    SaveQueue::Request(&a, [&] { done.push_back("no engine"); });
    EXPECT_EQ(done, std::vector<std::string>{"no engine"});
}

// A file written many times in a frame is written once, with the last bytes; bytes equal to the ones last
// written are not written again while the file is still there.
TEST(SaveQueue, AFileIsWrittenOnceAFrameAndNotAgainUnchanged) {
    StorageFolder folder;
    const auto file = folder / "plan.json";
    Engine engine;
    InitSaves(engine);
    struct Case {
        const char* name;
        std::vector<std::string> versions; // asked for during one frame
        bool removeFirst;
        std::uint64_t writes;
    };
    const Case cases[] = {
        {"three versions in a frame", {"one", "two", "three"}, false, 1},
        {"the same bytes again", {"three"}, false, 0},
        {"changed and changed back", {"four", "three"}, false, 0},
        {"the same bytes, the file removed meanwhile", {"three"}, true, 1},
        {"new bytes", {"five"}, false, 1},
    };
    for (const Case& c : cases) {
        if (c.removeFirst)
            std::filesystem::remove(file);
        WriteCounter counter;
        engine.AddHook(FramePhase::Update, [&, once = true]() mutable {
            if (!std::exchange(once, false))
                return;
            for (const std::string& v : c.versions)
                WriteFileAtFrameEnd(file, v, "Plan");
        });
        engine.Step(1.0 / 65);
        EXPECT_EQ(counter.Writes(), c.writes) << c.name;
        EXPECT_EQ(ReadAll(file), c.versions.back()) << c.name;
    }
}

// The store's changes of one frame go to the file together at its end; changes that bring the text back to
// what the file holds write nothing.
TEST(SaveQueue, AStoreWritesItsChangesOfAFrameOnce) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    Engine engine;
    InitSaves(engine);
    KeyValueStore store(file);
    {
        WriteCounter counter;
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "three");
        EXPECT_FALSE(std::filesystem::exists(file));
        engine.Step(1.0 / 65);
        EXPECT_EQ(counter.Writes(), 1u);
        EXPECT_EQ(KeyValueStore(file).GetString("c"), "three");
    }
    {
        WriteCounter counter;
        store.SetInt("a", 5);
        store.SetInt("a", 1);
        engine.Step(1.0 / 65);
        EXPECT_EQ(counter.Writes(), 0u);
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
}

} // namespace
