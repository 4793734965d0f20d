/*
 * Runs the asset system against a small content folder written afresh for each test, with loaders
 * made for the purpose beside the built-in text and JSON kinds. Synchronous loads answer at once,
 * while asynchronous ones queue a completion that runs only when an engine steps a frame, so tests
 * request, step, then compare a trace of results and frame numbers. Loads are counted per address,
 * with a part counted on its sheet, and the tests follow those counts through releases and
 * refusals. Failures are checked by the null they give and by the captured log.
 */
#include "ContentFolder.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

using namespace eng;

namespace {

/// A sheet of named parts, one per line of its file: the sub-asset form needs a kind that has parts.
class TestSheet : public Asset {
public:
    std::map<std::string, AssetPtr> parts;
    // An unknown name gives null without logging; the tests expect the error line to come from the
    // load that asked for the part.
    AssetPtr GetSubAsset(const std::string& name) const override {
        auto it = parts.find(name);
        return it == parts.end() ? nullptr : it->second;
    }
};

// Counts the sheet files actually read, which tells a cached sheet from one read again. SetUp sets
// it back to zero, as it outlives each test.
int sheetReads = 0;

// A failed read returns null with the reason that ReadWholeFile put in error, and is not counted
// in sheetReads.
AssetPtr LoadTestSheet(const AssetSource& source, std::string& error) {
    std::string text;
    if (!ReadWholeFile(source.file, text, error))
        return nullptr;
    ++sheetReads;
    auto sheet = std::make_shared<TestSheet>();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto part = std::make_shared<TextAsset>();
        part->text = line;
        // The line is both the part's name and its text, so "play\nhome\n" gives the two parts
        // play and home; the final newline adds no empty third. No address is set here, yet the
        // sub-asset test expects "UI[play]" on the part, so it has to be filled in after the
        // loader returns.
        sheet->parts[line] = part;
    }
    return sheet;
}

// Turns a load result into a short string for traces: "null" for a failure, the content of a text
// asset, and the address of anything else.
std::string Describe(const AssetPtr& asset) {
    if (!asset)
        return "null";
    if (auto text = std::dynamic_pointer_cast<TextAsset>(asset))
        return text->text;
    return asset->address;
}

// Gives each test a new content folder, catalogue and engine. TearDown shuts the assets down
// before the members are destroyed, so the folder and the engine still exist at that moment.
class AssetsTest : public testing::Test {
protected:
    void SetUp() override {
        // Traces hold absolute frame numbers such as "@1", so the count has to start over for each
        // test.
        Time::Reset();
        Assets::RegisterKind("sheet", &LoadTestSheet);
        Assets::RegisterKind("throws", [](const AssetSource&, std::string&) -> AssetPtr {
            throw std::runtime_error("disk on fire");
        });
        // Returns null and leaves error empty, so the core has to supply a reason of its own.
        Assets::RegisterKind("silent", [](const AssetSource&, std::string&) -> AssetPtr { return nullptr; });
        content.Write("text/a.txt", "alpha");
        content.Write("text/b.txt", "beta");
        content.Write("data/table.json", R"({"z": 1, "a": 2})");
        content.Write("data/broken.json", R"({"z": )");
        content.Write("sprites/ui.sheet", "play\nhome\n");
        // Several entries can't be loaded, but all are well formed, so Init still succeeds: a
        // missing file, broken JSON or an unknown kind shows up only when the address is loaded.
        content.Write("catalogue/base.json", R"({
            "A": {"kind": "text", "file": "text/a.txt", "labels": ["letters"]},
            "B": {"kind": "text", "file": "text/b.txt", "labels": ["letters", "second"]},
            "Table": {"kind": "json", "file": "data/table.json"},
            "Broken": {"kind": "json", "file": "data/broken.json"},
            "Gone": {"kind": "text", "file": "text/missing.txt"},
            "Odd": {"kind": "no-such-kind", "file": "text/a.txt"},
            "Throws": {"kind": "throws", "file": "text/a.txt"},
            "Silent": {"kind": "silent"},
            "UI": {"kind": "sheet", "file": "sprites/ui.sheet"}
        })");
        // A second file lets the label test check that a label gathers addresses across files,
        // with C after A and B.
        content.Write("catalogue/more.json",
                      R"({"C": {"kind": "text", "file": "text/a.txt", "labels": ["letters"]}})");
        sheetReads = 0;
        ASSERT_TRUE(Assets::Init(content.root));
    }
    void TearDown() override { Assets::Shutdown(); }

    ContentFolder content;
    Engine engine;
};

TEST_F(AssetsTest, CompletionsComeOnALaterFrameInRequestOrderWithNullForFailures) {
    LogCapture log;
    std::vector<std::string> trace;
    // The tag is copied into the completion because record has returned by the time it runs; trace
    // is held by reference and must outlive the step.
    auto record = [&](std::string tag) {
        return [&trace, tag](AssetPtr asset) {
            trace.push_back(tag + "=" + Describe(asset) + "@" + std::to_string(Time::frameCount()));
        };
    };
    EXPECT_EQ(Assets::LoadAsync("A", record("1")), nullptr);
    Assets::LoadAsync("Nowhere", record("2"));
    // A list gets a single completion, with one slot per address in the order asked; a failed
    // address leaves null in its slot instead of shortening the list.
    Assets::LoadListAsync({"B", "Gone", "A"}, [&](const std::vector<AssetPtr>& assets) {
        std::string line = "list=";
        for (auto& a : assets)
            line += Describe(a) + ",";
        trace.push_back(line + "@" + std::to_string(Time::frameCount()));
    });
    Assets::LoadAsync("B", record("4"));
    EXPECT_TRUE(trace.empty());
    // Three single loads and one list: the list counts as one, whatever its length.
    EXPECT_EQ(Assets::PendingCount(), 4u);

    engine.StepFrames(1);
    const std::vector<std::string> expected = {"1=alpha@1", "2=null@1", "list=beta,null,alpha,@1",
                                               "4=beta@1"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(Assets::PendingCount(), 0u);
    // One line for each failure, naming the address and the reason.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "'Nowhere' could not be loaded: no such address in the catalogue"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Gone' could not be loaded: no file"));
}

TEST_F(AssetsTest, ALoadRequestedDuringAFrameCompletesOnTheNextOne) {
    std::vector<std::string> trace;
    // Hooks run on every frame, so the check for frame 1 keeps this to a single request.
    engine.AddHook(FramePhase::Input, [&] {
        if (Time::frameCount() == 1)
            Assets::LoadAsync(
                "A", [&](AssetPtr) { trace.push_back("input@" + std::to_string(Time::frameCount())); });
    });
    Assets::LoadAsync("B", [&](AssetPtr) {
        trace.push_back("first@" + std::to_string(Time::frameCount()));
        Assets::LoadAsync(
            "C", [&](AssetPtr) { trace.push_back("chained@" + std::to_string(Time::frameCount())); });
    });
    engine.StepFrames(3);
    // Both loads requested during frame 1 wait for frame 2, even the one made inside a completion.
    // As completions keep request order, "input" before "chained" also shows that the Input phase
    // comes before the completions of its frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"first@1", "input@2", "chained@2"}));
}

TEST_F(AssetsTest, AnAlreadyLoadedAssetIsReturnedByTheCallAndStillCompletesLater) {
    AssetPtr loaded = Assets::LoadSync("UI[play]");
    ASSERT_NE(loaded, nullptr);

    AssetPtr completed;
    bool ran = false;
    AssetPtr now = Assets::LoadAsync("UI[play]", [&](AssetPtr asset) {
        ran = true;
        completed = asset;
    });
    // The return value gives the asset at once, but the completion still waits for the step, so
    // callers can rely on it never running inside the call.
    EXPECT_EQ(now, loaded);
    EXPECT_FALSE(ran);
    // Another part of a loaded sheet is at hand too.
    EXPECT_EQ(Describe(Assets::LoadAsync("UI[home]")), "home");

    engine.StepFrames(1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(completed, loaded);
    EXPECT_EQ(sheetReads, 1);
    // Two loads of UI[play] and one of UI[home] all count on the sheet, while its file was read
    // once.
    EXPECT_EQ(Assets::LoadCount("UI"), 3);
}

TEST_F(AssetsTest, ReleaseLetsGoWithTheLastLoadAndAKeptPointerStaysUsable) {
    auto first = Assets::LoadSync<TextAsset>("A");
    auto second = Assets::LoadSync<TextAsset>("A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Assets::LoadCount("A"), 2);

    // The count goes from 2 to 1 and the asset stays; the next release brings it to 0 and drops it
    // from the cache.
    Assets::Release("A");
    EXPECT_TRUE(Assets::IsLoaded("A"));
    Assets::Release("A");
    EXPECT_FALSE(Assets::IsLoaded("A"));
    Assets::Release("A"); // more releases than loads are harmless
    Assets::Release("Nowhere");
    EXPECT_EQ(first->text, "alpha");

    // Not in the cache any more: a new load reads the file again.
    content.Write("text/a.txt", "alpha, edited");
    // Null here means the cache has really let go, since a loaded asset would be returned by the
    // call itself.
    EXPECT_EQ(Assets::LoadAsync("A"), nullptr);
    auto again = Assets::LoadSync<TextAsset>("A");
    EXPECT_NE(again, first);
    EXPECT_EQ(again->text, "alpha, edited");
    // The cache gave up its own hold only; the caller's shared pointer keeps the old asset and its
    // old text.
    EXPECT_EQ(first->text, "alpha");
}

TEST_F(AssetsTest, SubAssetsResolveThroughTheirSheet) {
    LogCapture log;
    auto play = Assets::LoadSync<TextAsset>("UI[play]");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->text, "play");
    EXPECT_EQ(play->address, "UI[play]");
    // Loading the sheet by itself adds a second load to the one made through the part, and hands
    // out the very same part object.
    EXPECT_EQ(Assets::LoadSync("UI")->GetSubAsset("play"), play);
    EXPECT_EQ(sheetReads, 1);

    // Releasing a part gives back a load of its sheet.
    EXPECT_EQ(Assets::LoadCount("UI"), 2);
    Assets::Release("UI[play]");
    Assets::Release("UI");
    EXPECT_FALSE(Assets::IsLoaded("UI"));

    struct Bad {
        const char* address;
        const char* reason;
    };
    for (const Bad& bad :
         {Bad{"UI[missing]", "'UI' has no part named 'missing'"}, Bad{"UI[]", "written \"Sheet[name]\""},
          Bad{"[play]", "written \"Sheet[name]\""}, Bad{"UI[play", "written \"Sheet[name]\""},
          Bad{"UI[a[b]]", "written \"Sheet[name]\""}, Bad{"UI]", "unbalanced"},
          Bad{"A[x]", "'A' has no part named 'x'"}}) {
        // Cleared on each round so that the count of one error below belongs to this address
        // alone.
        log.Clear();
        EXPECT_EQ(Assets::LoadSync(bad.address), nullptr) << bad.address;
        EXPECT_TRUE(log.Contains(LogLevel::Error, bad.reason)) << bad.address;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << bad.address;
    }
    // A sheet read only for a part it lacks is not kept.
    EXPECT_FALSE(Assets::IsLoaded("UI"));

    std::vector<AssetPtr> listed;
    Assets::LoadListAsync({"UI[home]", "UI[nope]"},
                          [&](const std::vector<AssetPtr>& assets) { listed = assets; });
    engine.StepFrames(1);
    // Stops the test before the indexing below if the completion never ran and listed is still
    // empty.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(Describe(listed[0]), "home");
    EXPECT_EQ(listed[1], nullptr);
}

TEST_F(AssetsTest, ListLoadsByLabelFollowTheCatalogueOrder) {
    LogCapture log;
    std::vector<std::string> got;
    int completions = 0;
    Assets::LoadListAsync(AssetLabel{"letters"}, [&](const std::vector<AssetPtr>& assets) {
        ++completions;
        for (auto& a : assets)
            got.push_back(a ? a->address : "null");
    });
    // Starts with one element so that an empty vector afterwards proves the completion ran with no
    // assets. The same goes for the empty list below.
    std::vector<AssetPtr> none = {nullptr};
    Assets::LoadListAsync(AssetLabel{"unknown"}, [&](const std::vector<AssetPtr>& assets) { none = assets; });
    std::vector<AssetPtr> empty = {nullptr};
    Assets::LoadListAsync(std::vector<std::string>{},
                          [&](const std::vector<AssetPtr>& assets) { empty = assets; });
    // A second frame would reveal a completion that runs twice.
    engine.StepFrames(2);

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no address carries the label 'unknown'"));
    EXPECT_EQ(Assets::LoadCount("A"), 1);
    EXPECT_EQ(Assets::AddressesWithLabel("second"), (std::vector<std::string>{"B"}));
}

TEST_F(AssetsTest, FailedLoadsGiveNullAndOneLineWithAddressAndReason) {
    struct Case {
        const char* address;
        const char* reason;
    };
    const Case cases[] = {
        {"Nowhere", "no such address in the catalogue"},
        {"", "the address is empty"},
        {"a", "no such address in the catalogue"}, // addresses are exact, case included
        {" A", "no such address in the catalogue"},
        {"Gone", "no file"},
        {"Broken", "broken.json is not valid JSON"},
        {"Odd", "no loader for kind \"no-such-kind\""},
        {"Throws", "the throws loader failed: disk on fire"},
        {"Silent", "the silent loader gave nothing back"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so exactly one entry means one line per failure and no
        // extra warnings.
        LogCapture log;
        EXPECT_EQ(Assets::LoadSync(c.address), nullptr) << c.address;
        ASSERT_EQ(log.Entries().size(), 1u) << c.address;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_NE(log.Entries()[0].message.find("'" + std::string(c.address) + "'"), std::string::npos);
        EXPECT_TRUE(log.Contains(c.reason)) << c.address << ": " << log.Entries()[0].message;
        // A failed load must leave nothing cached and no count behind that would need a release.
        EXPECT_FALSE(Assets::IsLoaded(c.address));
    }

    LogCapture log;
    // TearDown calls Shutdown again after this, so a second call in a row has to be allowed.
    Assets::Shutdown();
    EXPECT_EQ(Assets::LoadSync("A"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not loaded (Assets::Init)"));
}

TEST_F(AssetsTest, TypedLoadsRefuseAnotherTypeAndGiveTheLoadBack) {
    LogCapture log;
    auto table = Assets::LoadSync<JsonAsset>("Table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->data.begin().key(), "z"); // written order kept

    // The text asset does load before its type is found wrong, so the refusal has to return that
    // load; otherwise A would stay cached with nobody to release it.
    EXPECT_EQ(Assets::LoadSync<JsonAsset>("A"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'A' is a eng::TextAsset, not the eng::JsonAsset"));
    EXPECT_FALSE(Assets::IsLoaded("A"));

    // Starts as a real object so that the null checked below must have come from the completion.
    std::shared_ptr<JsonAsset> delivered = std::make_shared<JsonAsset>();
    bool ran = false;
    Assets::LoadAsync<JsonAsset>("B", [&](std::shared_ptr<JsonAsset> asset) {
        ran = true;
        delivered = asset;
    });
    engine.StepFrames(1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(delivered, nullptr);
    EXPECT_FALSE(Assets::IsLoaded("B"));
}

TEST_F(AssetsTest, AThrowingCompletionIsLoggedAndTheRestStillRun) {
    LogCapture log;
    std::vector<std::string> trace;
    // Requested first, so that B's completion comes after the throw and would be lost if the
    // exception ended the queue.
    Assets::LoadAsync("A", [](AssetPtr) { throw std::runtime_error("completion broke"); });
    Assets::LoadAsync("B", [&](AssetPtr asset) { trace.push_back(Describe(asset)); });
    engine.StepFrames(1);
    EXPECT_EQ(trace, std::vector<std::string>{"beta"});
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "completion broke"));
}

TEST_F(AssetsTest, NestedLoadsResolveThroughTheCoreAndALoopIsStopped) {
    // A kind whose asset names another asset, the way prefabs name sprites and nested prefabs.
    Assets::RegisterKind("holder", [](const AssetSource& source, std::string& error) -> AssetPtr {
        AssetPtr inner = ResolveAsset(source.entry.value("holds", ""), error);
        // The comma expression stores the message first and then returns null. Putting the inner
        // reason at the end keeps the cause visible through several levels of nesting.
        if (!inner)
            return error = "holds nothing: " + error, nullptr;
        auto holder = std::make_shared<TextAsset>();
        holder->text = "holds " + Describe(inner);
        return holder;
    });
    content.Write("catalogue/holders.json", R"({
        "Outer": {"kind": "holder", "holds": "UI[home]"},
        "Loop1": {"kind": "holder", "holds": "Loop2"},
        "Loop2": {"kind": "holder", "holds": "Loop1"}
    })");
    // The catalogue was read in SetUp, before holders.json existed, so Init has to run again to
    // find the new addresses.
    ASSERT_TRUE(Assets::Init(content.root));
    EXPECT_EQ(Describe(Assets::LoadSync("Outer")), "holds home");

    LogCapture log;
    // Loop1 asks for Loop2, which asks for Loop1 while that is still loading. Without a check the
    // loaders would call each other until the stack ran out.
    EXPECT_EQ(Assets::LoadSync("Loop1"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "contains itself"));
}

TEST_F(AssetsTest, CompletionsArriveThroughTheEngineThatIsCurrent) {
    // Each test makes its own engine; completions follow the engine in use, not the first one seen.
    std::string got;
    {
        // The fixture's engine is still alive here, so the completion has to follow the newer one.
        Engine second;
        Assets::LoadAsync("A", [&](AssetPtr asset) { got = Describe(asset); });
        second.StepFrames(1);
        EXPECT_EQ(got, "alpha");
    }
    // Clears the earlier result, so the last check can pass only through a completion run by the
    // third engine.
    got.clear();
    Engine third;
    Assets::LoadAsync("B", [&](AssetPtr asset) { got = Describe(asset); });
    third.StepFrames(1);
    EXPECT_EQ(got, "beta");
}

} // namespace
