/*
 * Runs asset and table loading against real files in a temporary folder, with the engine's frames
 * stepped by hand. A load is requested, nothing is reported until StepFrames runs, and then the
 * callbacks, log lines and load counts are checked. The fixture writes the catalogue and its files
 * before it starts Assets, and shuts Assets down after each test. The last test uses the same
 * engine to check how MonoSingleton finds or makes its instance.
 */
#include "TempFolder.h"
#include "TestTables.h"

#include "engine/assets/Assets.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/PluginPackages/AddressableImpl/AddressableManager.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/Global/MonoSingleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AddressableImpl::AddressableManager;
using AddressableImpl::AsyncListOperation;

namespace {

// A content folder of its own: a catalogue, two text assets and the small data tables.
class AssetLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "Broken" names a file that is never written, so its address resolves but its load fails.
        // "SheetContainer" points at the folder that WriteTables fills.
        testfs::WriteFile(content.Path() / "catalogue" / "test.json",
                          R"({"Bomb": {"kind": "text", "file": "bomb.txt"},)"
                          R"( "Shield": {"kind": "text", "file": "shield.txt"},)"
                          R"( "Broken": {"kind": "text", "file": "missing.txt"},)"
                          R"( "SheetContainer": {"kind": "sheets", "file": "data"}})");
        testfs::WriteFile(content.Path() / "bomb.txt", "bomb");
        testfs::WriteFile(content.Path() / "shield.txt", "shield");
        WriteTables(testtables::SmallTables());
        // Comes last, so the catalogue and everything it names are already on disk when Assets
        // starts.
        eng::Assets::Init(content.Path());
    }
    void TearDown() override { eng::Assets::Shutdown(); }

    // Clears the folder first, so a second call in the same test leaves no sheet behind from the
    // set SetUp wrote. On the first call there is no folder yet, which remove_all accepts.
    void WriteTables(const TabulaImpl::SheetTexts& sheets) {
        std::filesystem::remove_all(content.Path() / "data");
        for (const auto& [name, text] : sheets)
            testfs::WriteFile(content.Path() / "data" / name, text);
    }

    // Declared before the engine and so destroyed after it: the files outlast both TearDown and
    // the engine.
    testfs::TempFolder content;
    eng::Engine engine;
};

struct Probe : MonoSingleton<Probe> {};

} // namespace

TEST_F(AssetLoadingTest, TablesLoadOnALaterFrameAndThenCallBackOnce) {
    TabulaImpl::DataManager tables;
    int completions = 0;
    tables.InitData([&] { ++completions; });
    {
        // The capture covers just the lookups made before any frame has run. Asking early neither
        // waits nor throws: it gives null or an empty list, and the single-item lookup also logs.
        eng::LogCapture log;
        EXPECT_EQ(tables.GetData<TabulaImpl::Ball>("BALL001"), nullptr); // still loading
        EXPECT_TRUE(log.Contains("<color=red>Cannot Find item ID BALL001</color>"));
        EXPECT_TRUE(tables.GetDatas<TabulaImpl::Level>().empty());
    }
    EXPECT_EQ(completions, 0);
    engine.StepFrames(2);
    // Exactly 1 after two frames, so a callback repeated on each frame would fail here.
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(tables.IsLoaded());
    EXPECT_EQ(tables.GetDatas<TabulaImpl::Level>().size(), 3u);
    EXPECT_NE(tables.GetData<TabulaImpl::Ball>("BALL009"), nullptr);
}

TEST_F(AssetLoadingTest, TablesThatCannotBeBakedNeverCallBack) {
    TabulaImpl::SheetTexts sheets = testtables::SmallTables();
    // Replaces the whole Resources.csv text in this copy; the other sheets stay valid.
    sheets["Resources.csv"] = testtables::kResourceHeader + "LVL001,,Clash,\r\n"; // an id used twice
    // Must precede InitData, so that the load reads the bad sheet and not the one from SetUp.
    WriteTables(sheets);
    TabulaImpl::DataManager tables;
    int completions = 0;
    std::vector<std::string> failures;
    eng::LogCapture log;
    tables.InitData([&] { ++completions; }, [&](const std::string& why) { failures.push_back(why); });
    engine.StepFrames(3);
    EXPECT_EQ(completions, 0);
    // An assertion that ends the test, because the next line indexes failures[0]. One entry after
    // three frames also shows that the failure is reported once and not on each frame.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("cannot be baked"), std::string::npos) << failures[0];
    EXPECT_FALSE(tables.IsLoaded());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "repeated id"));
}

TEST_F(AssetLoadingTest, BlankAddressesLoadNothing) {
    eng::LogCapture log;
    int calls = 0;
    // Spaces alone count as blank, not just an empty string.
    EXPECT_EQ(AddressableManager::LoadAssetAsync<eng::TextAsset>("   ", [&](auto) { ++calls; }), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "<color=red>Address can not null!!!</color>"));
    EXPECT_EQ(AddressableManager::LoadAssetsAsync<eng::TextAsset>({}, nullptr, [&](const auto&) { ++calls; }),
              nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "<color=red>Addresses is null or empty!!!</color>"));
    // Gives a wrongly queued load the chance to call back before the count is checked.
    engine.StepFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(AssetLoadingTest, ASingleLoadCompletesLaterAndIsReleasedAfterItsAction) {
    std::string seen;
    // Null here means "not loaded yet", not failure: the asset arrives through the action. The
    // action copies the text out, because the manager gives its load back once the action has run,
    // which is why the count below is 0.
    EXPECT_EQ(AddressableManager::LoadAssetAsync<eng::TextAsset>(
                  "Bomb", [&](std::shared_ptr<eng::TextAsset> a) { seen = a ? a->text : "null"; }),
              nullptr);
    EXPECT_EQ(seen, "");
    engine.StepFrames(1);
    EXPECT_EQ(seen, "bomb");
    EXPECT_EQ(eng::Assets::LoadCount("Bomb"), 0);

    eng::LogCapture log;
    AddressableManager::LoadAssetAsync<eng::TextAsset>("Broken",
                                                       [&](auto a) { seen = a ? a->text : "null"; });
    // seen still holds "bomb" from the first load, so "null" can only come from this callback.
    engine.StepFrames(1);
    EXPECT_EQ(seen, "null"); // a failed load still calls back
}

TEST_F(AssetLoadingTest, AnAssetAlreadyLoadedIsReturnedByTheCall) {
    // Takes a load that stays held, which is what lets the next call return the asset at once. The
    // count goes to 2 with that call and must be back at 1 after a frame.
    auto held = eng::Assets::LoadSync<eng::TextAsset>("Shield");
    auto now = AddressableManager::LoadAssetAsync<eng::TextAsset>("Shield");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text, "shield");
    engine.StepFrames(1);
    EXPECT_EQ(eng::Assets::LoadCount("Shield"), 1); // ours given back, the held one kept
    // Pairs with the LoadSync above; the manager gives back only the load it took itself.
    eng::Assets::Release("Shield");
}

TEST_F(AssetLoadingTest, ListLoadsSkipBlankAddresses) {
    // One row of input and expected outcome. The texts follow the order of the addresses with
    // blanks dropped, so "Shield", "Bomb" gives "shield", "bomb" whichever finishes first.
    struct Case {
        std::vector<std::string> addresses;
        bool succeeded;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{"", "Bomb"}, true, {"bomb"}},
        {{" ", ""}, true, {}}, // only blanks: an empty load, which completes
        {{"Shield", "Bomb"}, true, {"shield", "bomb"}},
        {{"Bomb", "Broken"}, false, {}}, // a failure gives back what did load
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        bool done = false;
        AsyncListOperation<eng::TextAsset> result;
        int perAsset = 0;
        EXPECT_EQ(AddressableManager::LoadAssetsAsync<eng::TextAsset>(
                      c.addresses, [&](auto) { ++perAsset; },
                      [&](const AsyncListOperation<eng::TextAsset>& op) {
                          done = true;
                          // Copied because op is a reference handed to the callback, while the
                          // checks run after it has returned.
                          result = op;
                      }),
                  nullptr);
        engine.StepFrames(1);
        ASSERT_TRUE(done);
        EXPECT_EQ(result.Succeeded, c.succeeded);
        std::vector<std::string> texts;
        for (const auto& a : result.Result)
            texts.push_back(a->text);
        EXPECT_EQ(texts, c.texts);
        // For "Bomb", "Broken" this expects 0: the per-asset action is not run for Bomb even
        // though Bomb itself can be loaded.
        EXPECT_EQ(perAsset, static_cast<int>(c.texts.size()));
        // Both counts are checked in each case, since a load left behind would make an address
        // count as already loaded in the next one.
        EXPECT_EQ(eng::Assets::LoadCount("Bomb"), 0);
        EXPECT_EQ(eng::Assets::LoadCount("Shield"), 0);
    }
}

TEST_F(AssetLoadingTest, MonoSingletonFindsAnActiveInstanceOrMakesOne) {
    eng::GameObject* inactive = eng::GameObject::Create("Inactive");
    inactive->AddComponent<Probe>();
    inactive->SetActive(false);
    Probe* made = Probe::Instance(); // the inactive one is not found
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->gameObject(), inactive);
    EXPECT_EQ(made->gameObject()->name, "Probe");
    EXPECT_TRUE(made->gameObject()->survivesSceneChanges());
    EXPECT_EQ(Probe::Instance(), made);

    // Destroys the object at once, so the next Instance() has to search again and can't return the
    // old one. The pointer in made must not be used after this.
    eng::DestroyImmediate(made->gameObject());
    eng::GameObject* placed = eng::GameObject::Create("Placed");
    Probe* inScene = placed->AddComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), inScene);
    // An instance placed by hand ends up surviving scene changes just like a made one, though the
    // test never asks for that.
    EXPECT_TRUE(placed->survivesSceneChanges());
}
