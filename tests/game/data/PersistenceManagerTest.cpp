/*
 * Runs DataPersistenceManager against a temporary folder and checks what ends up on disk. Tests
 * create a manager, let it pick and load a profile, change the shared UserInfo, then trigger a
 * save by pause, resume, quit, timer or request and read the file back through a separate
 * FileDataHandler. Others feed it damaged saves or bad settings to see what is kept and whether
 * the start is refused. The last test also counts disk flushes, to show how many saves were really
 * written.
 */
#include "TempFolder.h"

#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/AtomicWriteFile.h"
#include "engine/storage/SaveQueue.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/DataPersistence/DateValue.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/Game/UserInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder and engine, but UserInfo and eng::Time are shared by the process
// and have to be reset by hand.
class PersistenceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::Reset();
        UserInfo::Instance().LoadData(GameData{}); // the one profile starts fresh for every test
    }
    // Some tests change the time scale, and a scale of 0 left behind would freeze game time for
    // whatever runs next.
    void TearDown() override { eng::Time::Reset(); }

    // A manager with the shipped settings, writing to the test's own data folder.
    DataPersistenceManager* MakeManager(const std::string& settings = "settings/persistence.json") {
        auto* manager =
            eng::GameObject::Create("DataPersistenceManager")->AddComponent<DataPersistenceManager>();
        // The paths are set before the caller runs Initialize, which uses them. Tests that need
        // other settings change the fields in between.
        manager->dataDirPath = data.String();
        manager->settingsFile = settings;
        return manager;
    }
    // Reads the disk with a handler of its own, so the answer doesn't come from the manager's
    // memory. With no readable record it returns a default GameData, which looks like a fresh
    // profile; use HasFile where that difference matters. The scrambled flag has to match how the
    // profile was saved.
    GameData Stored(const std::string& profile, bool scrambled = true) {
        FileDataHandler reader(data.String(), "data.game", scrambled);
        auto record = reader.Load(profile, false);
        return record ? *record : GameData{};
    }
    bool HasFile(const std::string& profile) const { return fs::exists(data.Path() / profile / "data.game"); }

    // Declared before the engine, so destroyed after it: the folder still exists while the engine
    // and its objects are torn down.
    testfs::TempFolder data;
    eng::Engine engine;
};

} // namespace

TEST_F(PersistenceManagerTest, AFreshInstallWritesTheDefaultProfileAtOnce) {
    eng::LogCapture log;
    DataPersistenceManager* manager = MakeManager();
    manager->Initialize();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "DataPersistence Init"));
    EXPECT_EQ(manager->SelectedProfileId(), "default");
    ASSERT_TRUE(HasFile("default"));
    EXPECT_TRUE(fs::exists(data.Path() / "default" / "data.game.bak"));
    const GameData stored = Stored("default");
    EXPECT_LT(stored.lastUpdated, 0);
    EXPECT_GT(stored.lastSaveTime, 1.7e9);
    // The two time stamps differ on every run, so they are bounded above and then copied here. The
    // comparison thus covers the other fields, which must hold their defaults.
    GameData expected;
    expected.lastUpdated = stored.lastUpdated;
    expected.lastSaveTime = stored.lastSaveTime;
    EXPECT_EQ(stored, expected); // a fresh profile
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
}

TEST_F(PersistenceManagerTest, TheOverrideWritesTheTestProfile) {
    DataPersistenceManager* manager = MakeManager();
    // The override skips the search for a recent profile and uses testSelectedProfileId, left here
    // at its default, "test". The fields below are filled in by hand in place of the shipped
    // settings.
    manager->overrideSelectedProfileId = true;
    manager->settingsFile = "";
    manager->fileName = "data.game";
    manager->initializeDataIfNull = true;
    eng::LogCapture log;
    manager->Initialize();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Overrode selected profile id with test id: test"));
    EXPECT_TRUE(HasFile("test"));
    EXPECT_TRUE(fs::exists(data.Path() / "test" / "data.game.bak"));
}

TEST_F(PersistenceManagerTest, WithoutInitialiseIfNoneNothingIsEverSaved) {
    DataPersistenceManager* manager = MakeManager("");
    manager->fileName = "data.game";
    // With a wait of 1 second, the 200 frames below are a little over three seconds at 60 frames a
    // second, so the timer comes round several times with no data to save.
    manager->autoSaveTimeSeconds = 1;
    eng::LogCapture log;
    manager->Initialize();
    engine.Pause(true);
    engine.Pause(false);
    engine.StepFrames(200);
    EXPECT_FALSE(HasFile("default"));
    int noData = 0;
    for (const auto& e : log.Entries())
        if (e.message == "No data was found. A New Game needs to be started before data can be loaded.")
            ++noData;
    // The start, the pause, the resume and the timer all run without data, yet the message may
    // appear just once, not at every attempt.
    EXPECT_EQ(noData, 1);
    EXPECT_FALSE(log.Contains("Auto Saved Game")); // nothing was saved, so nothing says so
}

TEST_F(PersistenceManagerTest, TheMostRecentProfileIsLoadedAndSavedTo) {
    FileDataHandler writer(data.String(), "data.game", true);
    GameData older, newer;
    older.resources["RE001"] = 10;
    older.lastUpdated =
        DateValue::FromTimePoint(std::chrono::system_clock::time_point(std::chrono::hours(480000)));
    newer.resources["RE001"] = 99;
    newer.lastUpdated =
        DateValue::FromTimePoint(std::chrono::system_clock::time_point(std::chrono::hours(480001)));
    // The newer record is written first and its name sorts first, so neither the last write nor
    // the last name would select it. Only lastUpdated, one hour later, points to "aaa".
    ASSERT_TRUE(writer.Save(newer, "aaa"));
    ASSERT_TRUE(writer.Save(older, "bbb"));

    DataPersistenceManager* manager = MakeManager();
    manager->Initialize();
    EXPECT_EQ(manager->SelectedProfileId(), "aaa");
    EXPECT_EQ(UserInfo::Instance().GetResource("RE001"), 99);
    UserInfo::Instance().AddResource("RE001", 1);
    engine.Quit();
    // The loaded 99 plus the 1 added is saved to the selected profile on quit; the other profile
    // keeps its 10.
    EXPECT_EQ(Stored("aaa").resources.find("RE001")->second, 100);
    EXPECT_EQ(Stored("bbb").resources.find("RE001")->second, 10);
}

TEST_F(PersistenceManagerTest, AutoSaveRunsOnGameTimeAndSaysSoOnlyWhenItSaved) {
    DataPersistenceManager* manager = MakeManager();
    manager->Initialize();
    manager->autoSaveTimeSeconds = 1; // read afresh for the next wait
    engine.StepFrames(70);            // the first wait was the shipped 60 s
    // Changes the profile in memory only, so the file shows 0 until an auto save runs and 5
    // afterwards.
    UserInfo::Instance().IncreaseInterAdsCounter(5);

    eng::LogCapture log;
    eng::Time::SetTimeScale(0); // a paused run: game time stands still
    // These frames would cover 65 seconds, more than the whole first wait, but at time scale 0
    // they must not shorten it.
    engine.StepFrames(60 * 65 + 10);
    EXPECT_EQ(Stored("default").interCounter, 0);
    EXPECT_FALSE(log.Contains("Auto Saved Game"));

    eng::Time::SetTimeScale(1);
    // About 1.2 of the first 60 seconds had passed before the pause, so some 58.8 remain. 65
    // seconds of running time get past that and into the new one-second waits.
    engine.StepFrames(60 * 65);
    EXPECT_EQ(Stored("default").interCounter, 5);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Auto Saved Game"));

    // Later saves keep coming every period.
    UserInfo::Instance().IncreaseInterAdsCounter(1);
    // 70 frames are about 1.17 seconds, enough for one more wait of 1 second.
    engine.StepFrames(70);
    EXPECT_EQ(Stored("default").interCounter, 6);
}

TEST_F(PersistenceManagerTest, PauseResumeAndQuitSave) {
    DataPersistenceManager* manager = MakeManager();
    manager->Initialize();
    int expected = 0;
    for (int step = 0; step < 3; ++step) {
        // The counter changes before each event, so the file can match only if that very event
        // saved: 1 after the pause, 2 after the resume, 3 after the quit.
        UserInfo::Instance().IncreaseShowHomeNumber();
        ++expected;
        if (step == 0)
            engine.Pause(true);
        if (step == 1)
            engine.Pause(false);
        if (step == 2)
            engine.Quit();
        EXPECT_EQ(Stored("default").showHomeCounter, expected) << step;
    }
}

TEST_F(PersistenceManagerTest, ASettingsFileSetsTheKnownKeysAndReportsTheRest) {
    DataPersistenceManager* manager = MakeManager("");
    // One file mixes good, bad and unknown keys, to show that they are judged one by one. A bad
    // value makes LoadSettings return false, yet good keys after it are still applied.
    testfs::WriteFile(data.Path() / "settings.json",
                      R"({"fileName": "profile.sav", "useEncryption": "yes", "autoSaveTimeSeconds": 0,)"
                      R"( "initializeDataIfNull": true, "colour": "red", "testSelectedProfileId": "../up"})");
    eng::LogCapture log;
    EXPECT_FALSE(manager->LoadSettings(data.Path() / "settings.json"));
    EXPECT_EQ(manager->fileName, "profile.sav");
    EXPECT_TRUE(manager->initializeDataIfNull);
    // The rejected keys keep the values they had before: no scrambling, 60 seconds and "test". The
    // text "yes" isn't taken for true, nor 0 for a period, nor a path for a profile name.
    EXPECT_FALSE(manager->useEncryption);
    EXPECT_FLOAT_EQ(manager->autoSaveTimeSeconds, 60.0f);
    EXPECT_EQ(manager->testSelectedProfileId, "test");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "\"useEncryption\" must be true or false"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "\"autoSaveTimeSeconds\" must be a number of seconds"));
    EXPECT_TRUE(
        log.Contains(eng::LogLevel::Error, "\"testSelectedProfileId\" must be one file or folder name"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "unknown key \"colour\""));
}

TEST_F(PersistenceManagerTest, ADamagedSaveWithoutBackupStartsOverAndKeepsTheDamagedFile) {
    testfs::WriteFile(data.Path() / "default" / "data.game", "not a save");
    DataPersistenceManager* manager = MakeManager();
    eng::LogCapture log;
    manager->Initialize();
    EXPECT_TRUE(manager->HasGameData());
    // The unreadable file is kept under a new name with its content unchanged, which leaves
    // data.game free for the fresh profile.
    EXPECT_EQ(testfs::ReadFile(data.Path() / "default" / "data.game.damaged"), "not a save");
    EXPECT_EQ(Stored("default").highestLevel, "LVL001");
}

TEST_F(PersistenceManagerTest, DeletingTheTestProfileKeepsTheProfileInMemory) {
    DataPersistenceManager* manager = MakeManager();
    manager->overrideSelectedProfileId = true;
    manager->settingsFile = "";
    manager->fileName = "data.game";
    manager->initializeDataIfNull = true;
    manager->Initialize();
    // This value exists only in memory; nothing saves it before the deletion.
    UserInfo::Instance().SetResource("RE001", 7);
    eng::LogCapture log;
    manager->DeleteData();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Deleted data"));
    // Deleting removes the profile's own folder but not the data folder around it, which may hold
    // other profiles.
    EXPECT_FALSE(fs::exists(data.Path() / "test"));
    EXPECT_TRUE(fs::exists(data.Path()));
    // A second delete finds nothing and must end in a warning, not an error or a crash.
    manager->DeleteData();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                             "Tried to delete profile data, but data was not found at path: "));
    engine.Pause(true); // the next save writes it again
    // Read without scrambling, because this test leaves useEncryption at its default of false.
    EXPECT_EQ(Stored("test", false).resources.find("RE001")->second, 7);
}

// The issue's case: at start-up the profile is read twice (once to pick it, once to load it). With both
// the save and its backup damaged, both are kept aside and a fresh profile starts in a clean folder.
TEST_F(PersistenceManagerTest, ADamagedSaveAndBackupAreBothKeptWhenAFreshProfileStarts) {
    testfs::WriteFile(data.Path() / "default" / "data.game", "the player's file");
    testfs::WriteFile(data.Path() / "default" / "data.game.bak", "the damaged backup");
    DataPersistenceManager* manager = MakeManager();
    eng::LogCapture log;
    ASSERT_TRUE(manager->Initialize());
    EXPECT_TRUE(manager->HasGameData());
    EXPECT_EQ(testfs::ReadFile(data.Path() / "default" / "data.game.damaged"), "the player's file");
    EXPECT_EQ(testfs::ReadFile(data.Path() / "default" / "data.game.bak.damaged"), "the damaged backup");
    EXPECT_EQ(Stored("default").highestLevel, "LVL001"); // the fresh profile, saved beside them
    // A numbered name would mean that the second start-up read had set the save aside once more.
    EXPECT_FALSE(fs::exists(data.Path() / "default" / "data.game.damaged-2"));
}

namespace {

// One row of the table below: a settings text and the two pieces of the message it must lead to.
// Rows in which no single key is to blame give the file's name as mention.
struct BadSettings {
    const char* name;
    const char* text;    // nullptr: no settings file at all
    const char* mention; // the key (or what) the error names
    const char* reason;
};

// Built on the fixture above, so every row gets its own folder, engine and fresh profile.
class BadSettingsTest : public PersistenceManagerTest, public ::testing::WithParamInterface<BadSettings> {};

const std::string kShipped = R"({"fileName": "data.game", "useEncryption": true, "encryptionCodeWord": "kiln",)"
                             R"( "autoSaveTimeSeconds": 60, "initializeDataIfNull": true})";

} // namespace

// Settings that cannot be read stop the start-up (exit 1) rather than run with another scramble switch:
// the player's scrambled save and its backup are not touched, not even by the quit's save.
TEST_P(BadSettingsTest, StopTheStartAndTouchNoSave) {
    const BadSettings& c = GetParam();
    FileDataHandler shipped(data.String(), "data.game", true);
    GameData progress;
    // A value other than the default, so that a fresh profile written over this save would change
    // its bytes.
    progress.highestLevel = "LVL009";
    ASSERT_TRUE(shipped.Save(progress, "default"));
    // The raw bytes are compared at the end, not the loaded record, so even a rewrite with equal
    // progress but a new time stamp would show. Save writes the same bytes to the backup, hence
    // one copy serves for both checks.
    const std::string file = testfs::ReadFile(data.Path() / "default" / "data.game");

    const fs::path settings = data.Path() / "persistence.json";
    // The row without text leaves the path pointing at nothing, which must stop the start just
    // like a file that can't be read.
    if (c.text)
        testfs::WriteFile(settings, c.text);
    DataPersistenceManager* manager = MakeManager(settings.string());
    eng::LogCapture log;
    EXPECT_FALSE(manager->Initialize());
    // Quit normally saves. After a refused start there is no game data, so it must leave the files
    // alone.
    engine.Quit();

    EXPECT_EQ(engine.ExitStatus(), 1);
    const std::string& why = engine.ExitReason();
    EXPECT_NE(why.find(settings.string()), std::string::npos) << why;
    EXPECT_NE(why.find(c.mention), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.reason));
    EXPECT_FALSE(manager->HasGameData());
    EXPECT_EQ(testfs::ReadFile(data.Path() / "default" / "data.game"), file);
    EXPECT_EQ(testfs::ReadFile(data.Path() / "default" / "data.game.bak"), file);
    // The save was sound and only the settings were bad, so it mustn't be set aside as damaged
    // either.
    EXPECT_FALSE(fs::exists(data.Path() / "default" / "data.game.damaged"));
}

// The rows run from one wrong value to a file that isn't there. A number such as 1e999 is
// well-formed JSON but exceeds what a double can hold, so it is reported as an overflow of its
// key. The name of a row becomes part of the test's name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Persistence, BadSettingsTest,
    ::testing::Values(
        BadSettings{"quoted_flag", R"({"fileName": "data.game", "useEncryption": "true"})", "\"useEncryption\"",
                    "must be true or false"},
        BadSettings{"truncated", R"({"fileName": "data.game", "useEncryption": tr)", "\"useEncryption\"",
                    "cannot be read"},
        BadSettings{"overflow", R"({"useEncryption": true, "autoSaveTimeSeconds": 1e999})",
                    "\"autoSaveTimeSeconds\"", "number overflow"},
        BadSettings{"zero_period", R"({"useEncryption": true, "autoSaveTimeSeconds": 0})",
                    "\"autoSaveTimeSeconds\"", "at least 1"},
        BadSettings{"bad_mask", R"({"useEncryption": true, "encryptionCodeWord": "KILN"})",
                    "\"encryptionCodeWord\"", "four lowercase letters"},
        BadSettings{"path_in_name", R"({"useEncryption": true, "fileName": "../data.game"})", "\"fileName\"",
                    "one file or folder name"},
        BadSettings{"not_an_object", "[true]", "persistence.json", "not a JSON object"},
        BadSettings{"empty", "", "persistence.json", "cannot be read"},
        BadSettings{"missing", nullptr, "persistence.json", "cannot be read"}),
    [](const ::testing::TestParamInfo<BadSettings>& info) { return std::string(info.param.name); });

TEST_F(PersistenceManagerTest, TheShippedSettingsReadWithoutAnError) {
    DataPersistenceManager* manager = MakeManager("");
    testfs::WriteFile(data.Path() / "persistence.json", kShipped);
    EXPECT_TRUE(manager->LoadSettings(data.Path() / "persistence.json"));
    EXPECT_TRUE(manager->useEncryption);
    // Capture starts after the first load, so the error count covers just the real file from the
    // content folder.
    eng::LogCapture log;
    EXPECT_TRUE(manager->LoadSettings(eng::Assets::ContentDir() / "settings" / "persistence.json"));
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
}

// With the engine doing saves at its frame ends (as the game runs), saves asked for are written once a
// frame at most, a save with nothing new is not written, and pause, quit and the manager's end write what
// is still asked for before they return. Each step: what happens, how many saves reach the disk (each is
// the file and its backup), and the progress the file then holds.
TEST_F(PersistenceManagerTest, SavesOfAFrameAreWrittenOnceAndUnchangedOnesNotAtAll) {
    // From here on a requested save waits for the end of the frame. The other tests don't call
    // this, which is why they find the file as soon as Initialize returns.
    eng::InitSaves(engine);
    // The steps capture this variable by reference, so a later step can point it at a new manager
    // after the first is destroyed.
    DataPersistenceManager* manager = MakeManager();
    UserInfo& user = UserInfo::Instance();
    // Wraps work so that it runs inside a frame, in the Update phase and ahead of the write at the
    // frame's end. The inner lambda copies work because the parameter is gone by the time the step
    // runs. The hook is removed afterwards, or it would run again in later frames.
    auto inAFrame = [&](std::function<void()> work) {
        return [&, work] {
            const int id = engine.AddHook(eng::FramePhase::Update, work);
            engine.StepFrames(1);
            engine.RemoveHook(id);
        };
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        std::uint64_t saves;
        int stored; // showHomeCounter in the file; -1: no file yet
    };
    // The steps build on one another and can't be reordered: each starts with the file, the
    // manager and the counter that the one before left. The stored counter therefore climbs from 0
    // to 7 over the table.
    const Step steps[] = {
        {"start-up asks for the first save", [&] { manager->Initialize(); }, 0, -1},
        {"which the first frame writes", [&] { engine.StepFrames(1); }, 1, 0},
        {"three changes and three saves asked for in one frame", inAFrame([&] {
             for (int i = 0; i < 3; ++i) {
                 user.IncreaseShowHomeNumber();
                 manager->RequestSave();
             }
         }),
         1, 3},
        {"asked for again, nothing changed", inAFrame([&] { manager->RequestSave(); }), 0, 3},
        {"saved now, nothing changed", [&] { EXPECT_TRUE(manager->SaveGameData()); }, 0, 3},
        {"paused and resumed, nothing changed", [&] { engine.Pause(true), engine.Pause(false); }, 0, 3},
        {"a change asked for, then a pause in the same frame", inAFrame([&] {
             user.IncreaseShowHomeNumber();
             manager->RequestSave();
             // The pause writes the request at once, so the resume and the end of the frame find
             // nothing new: one save in all, not three.
             engine.Pause(true);
             engine.Pause(false);
         }),
         1, 4},
        {"the save file removed meanwhile",
         [&] {
             // Nothing in the profile changed, but a save counts as unchanged only while its file
             // is there. With the file gone, the same progress, 4, is written again.
             fs::remove(data.Path() / "default" / "data.game");
             manager->RequestSave();
             engine.StepFrames(1);
         },
         1, 4},
        {"a change and a save asked for, then the quit before the frame ends",
         [&] {
             user.IncreaseShowHomeNumber();
             manager->RequestSave();
             // No frame is stepped after the request, so the quit itself has to write it.
             engine.Quit();
         },
         1, 5},
        {"a change asked for, then the manager destroyed",
         [&] {
             user.IncreaseShowHomeNumber();
             manager->RequestSave();
             // Destroys the manager on the spot, while its request is still open. The pointer is
             // stale from here until the next step assigns a new manager.
             eng::DestroyImmediate(manager->gameObject());
         },
         1, 6},
        {"the next start, which changes nothing, paused and resumed",
         [&] {
             manager = MakeManager();
             // Loads the 6 that the destroyed manager wrote. What was just read counts as already
             // saved, so neither the frame nor the pause and resume write it again.
             manager->Initialize();
             engine.StepFrames(1);
             engine.Pause(true);
             engine.Pause(false);
         },
         0, 6},
        {"then a change", inAFrame([&] {
             user.IncreaseShowHomeNumber();
             manager->RequestSave();
         }),
         1, 7},
    };
    for (const Step& step : steps) {
        // Counts the flushes of this step alone. Measuring is switched off before the file is read
        // back and before the counter goes out of scope.
        eng::FlushTimes flushes;
        eng::MeasureFlushes(&flushes);
        step.run();
        eng::MeasureFlushes(nullptr);
        // A save flushes three times: the file, the backup, and then their folder once.
        EXPECT_EQ(flushes.calls, 3u * step.saves) << step.name;
        // HasFile is asked first because Stored gives a counter of 0 when there is no file, which
        // would look like the fresh save of the second step.
        EXPECT_EQ(HasFile("default") ? Stored("default").showHomeCounter : -1, step.stored) << step.name;
    }
}
