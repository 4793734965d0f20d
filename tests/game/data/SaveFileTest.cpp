#include "TempFolder.h"

#include "engine/core/Log.h"
#include "game/Scripts/DataPersistence/DateValue.h"
#include "game/Scripts/DataPersistence/FileDataHandler.h"
#include "game/Scripts/DataPersistence/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testfs::ReadFile;
using testfs::TempFolder;
using testfs::WriteFile;

namespace {

// 2026-01-01 00:00:00 UTC.
const auto kNewYear = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));

GameData FreshRecordSavedAtNewYear() {
    GameData data;
    data.lastUpdated = DateValue::FromTimePoint(kNewYear);
    data.lastSaveTime = 1767225600.25;
    return data;
}

const std::string kFreshJson =
    R"({"lastUpdated":-8584343812854775808,"lastSaveTime":1767225600.25,"isTutorialCompleted":false,)"
    R"("curGiftIndex":0,"curGiftProcess":0.0,"interCounter":0,"showHomeCounter":0,"showRateCounter":0,)"
    R"("resources":{},"highestLevel":"LVL001","passedLevel":["LVL001"],"giftLevelClaimed":[],)"
    R"("curBall":"BALL001","ballOwned":["BALL001"],"curProtector":"PROT001","protectorOwned":["PROT001"],)"
    R"("soundVolume":1.0,"musicVolume":1.0,"isVibrateOn":true})";

} // namespace

TEST(GameData, AFreshRecordIsWrittenByteForByte) {
    EXPECT_EQ(FreshRecordSavedAtNewYear().ToJson(), kFreshJson);
}

TEST(GameData, TheDateValueIsMarkedLocalAndComparesByInstant) {
    const std::int64_t value = DateValue::FromTimePoint(kNewYear);
    EXPECT_LT(value, 0); // bit 63 set
    EXPECT_EQ(static_cast<std::uint64_t>(value) >> 62, 2u);
    EXPECT_EQ(DateValue::Ticks(value), 639028224000000000LL);
}

TEST(GameData, FloatsAreShortestWithAPointOnWholeNumbers) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{1.0f, "1.0"},     {0.1f, "0.1"},    {42.5f, "42.5"}, {-3.0f, "-3.0"},
                          {240.0f, "240.0"}, {1e20f, "1e+20"}, {0.0f, "0.0"}};
    for (const Case& c : cases) {
        GameData data;
        data.curGiftProcess = c.value;
        const std::string json = data.ToJson();
        EXPECT_NE(json.find(std::string("\"curGiftProcess\":") + c.text + ","), std::string::npos) << json;
        std::string why;
        EXPECT_EQ(GameData::FromJson(json, why)->curGiftProcess, c.value) << c.text;
    }
}

TEST(GameData, EveryFieldSurvivesARoundTrip) {
    GameData data = FreshRecordSavedAtNewYear();
    data.isTutorialCompleted = true;
    data.curGiftIndex = 3;
    data.curGiftProcess = 12.3f;
    data.interCounter = -4;
    data.showHomeCounter = 2147483647;
    data.showRateCounter = -2147483647 - 1;
    data.resources["RE001"] = 250;
    data.resources["RE000"] = -5;
    data.highestLevel = "LVL040";
    data.passedLevel = {"LVL001", "LVL002", "quote\"and\\slash\n"};
    data.giftLevelClaimed = {"LVL010"};
    data.curBall = "BALL007 \xC3\xA9"; // UTF-8 passes through
    data.ballOwned = {};
    data.soundVolume = 0.0f;
    data.isVibrateOn = false;
    std::string why;
    const auto back = GameData::FromJson(data.ToJson(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, data);
    EXPECT_EQ(back->resources.begin()->first, "RE001"); // map order kept
}

// List ids of every length, each with one byte that must be escaped (a quote, a backslash, a control
// character) at any place, or with UTF-8 that passes through, are written as JSON strings that read back
// to the same ids, and a list of plain ids is written exactly as each id quoted.
TEST(GameData, ListIdsOfAnyLengthReadBackWhateverTheyHold) {
    for (std::size_t length = 1; length <= 20; ++length) {
        for (const char odd : {'"', '\\', '\n', '\x01', '\x1F', '\xC3'}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string id(length, 'L');
                id[at] = odd;
                if (odd == '\xC3') // a whole UTF-8 sequence: the byte after it continues it
                    id.replace(at, 1, "\xC3\xA9");
                GameData data = FreshRecordSavedAtNewYear();
                data.passedLevel = {"LVL001", id, std::string(length, 'p')};
                std::string why;
                const auto back = GameData::FromJson(data.ToJson(), why);
                ASSERT_TRUE(back) << why << " length " << length << " at " << at << " byte " << int(odd);
                EXPECT_EQ(back->passedLevel, data.passedLevel) << "length " << length << " at " << at;
            }
        }
        GameData plain = FreshRecordSavedAtNewYear();
        plain.ballOwned = {std::string(length, 'b'), "B\xC3\xA9", std::string(length + 3, 'c')};
        const std::string list = "\"ballOwned\":[\"" + plain.ballOwned[0] + "\",\"B\xC3\xA9\",\"" +
                                 plain.ballOwned[2] + "\"]";
        EXPECT_NE(plain.ToJson().find(list), std::string::npos) << "length " << length;
    }
}

TEST(GameData, MissingKeysKeepTheirDefaultsAndUnknownKeysAreIgnored) {
    std::string why;
    const auto data = GameData::FromJson(R"({"passedLevel":["LVL001","LVL002"],"extra":{"a":[1]}})", why);
    ASSERT_TRUE(data) << why;
    EXPECT_EQ(data->passedLevel, (std::vector<std::string>{"LVL001", "LVL002"}));
    EXPECT_EQ(data->ballOwned, std::vector<std::string>{"BALL001"});
    EXPECT_EQ(data->highestLevel, "LVL001");
    EXPECT_FLOAT_EQ(data->musicVolume, 1.0f);
}

// Anything that does not fit a field fails the whole read (and so takes the roll-back path).
TEST(GameData, ValuesThatDoNotFitFailTheRead) {
    const char* texts[] = {
        "",
        "null",
        "[]",
        R"({"curBall":"BALL001")",
        R"({"passedLevel":null})",
        R"({"resources":null})",
        R"({"ballOwned":"BALL001"})",
        R"({"ballOwned":[1]})",
        R"({"resources":{"RE001":"10"}})",
        R"({"resources":{"RE001":2147483648}})",
        R"({"curGiftIndex":-2147483649})",
        R"({"interCounter":1.5})",
        R"({"lastUpdated":9223372036854775808})",
        R"({"isVibrateOn":1})",
        R"({"curBall":5})",
        R"({"soundVolume":1e39})",
        R"({"soundVolume":"1"})",
    };
    for (const char* text : texts) {
        std::string why;
        EXPECT_FALSE(GameData::FromJson(text, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    std::string why;
    const auto nullName = GameData::FromJson(R"({"curBall":null})", why);
    ASSERT_TRUE(nullName); // a null id reads as "none", which the profile falls back from
    EXPECT_EQ(nullName->curBall, "");
}

TEST(Scramble, TwiceGivesTheTextBackWithTheSameLength) {
    FileDataHandler handler("unused", "data.game", true, "abcd");
    const std::string texts[] = {kFreshJson, "", "x", "B\xC3\xB3ng \xF0\x9F\x8E\x88 \xE2\x82\xAC"};
    for (const std::string& text : texts) {
        const std::string scrambled = handler.EncryptDecrypt(text);
        EXPECT_EQ(scrambled.size(), text.size());
        if (!text.empty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(handler.EncryptDecrypt(scrambled), text);
    }
    // ASCII: each byte is XORed with the mask letter at its position modulo 4.
    EXPECT_EQ(handler.EncryptDecrypt("{\"a\""), std::string({'{' ^ 'a', '"' ^ 'b', 'a' ^ 'c', '"' ^ 'd'}));
}

TEST(Scramble, TheMaskMustBeFourLowercaseLetters) {
    for (const char* bad : {"abc", "abcde", "ABCD", "ab1d", ""}) {
        eng::LogCapture log;
        FileDataHandler handler("unused", "data.game", true, bad);
        EXPECT_EQ(handler.EncryptionCodeWord(), FileDataHandler::kDefaultEncryptionCodeWord) << bad;
        EXPECT_EQ(log.Count(eng::LogLevel::Error), 1) << bad;
    }
}

class SaveFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    FileDataHandler handler{folder.String(), "data.game", false};

    fs::path File(const std::string& profile) const { return folder.Path() / profile / "data.game"; }
    fs::path Backup(const std::string& profile) const { return folder.Path() / profile / "data.game.bak"; }
    static GameData WithCoins(int coins) {
        GameData data = FreshRecordSavedAtNewYear();
        data.resources["RE001"] = coins;
        return data;
    }
};

TEST_F(SaveFileTest, SaveWritesTheFileAndAnEqualBackup) {
    eng::LogCapture log;
    ASSERT_TRUE(handler.Save(FreshRecordSavedAtNewYear(), "main"));
    EXPECT_EQ(ReadFile(File("main")), kFreshJson);
    EXPECT_EQ(ReadFile(Backup("main")), kFreshJson);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "main"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.game", "data.game.bak"})); // no temporary file left
    EXPECT_EQ(handler.Load("main"), FreshRecordSavedAtNewYear());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SaveFileTest, ScrambledFilesReadBackAndTheOtherSwitchRollsBack) {
    FileDataHandler scrambling(folder.String(), "data.game", true);
    ASSERT_TRUE(scrambling.Save(WithCoins(5), "main"));
    const std::string stored = ReadFile(File("main"));
    EXPECT_EQ(stored.size(), WithCoins(5).ToJson().size());
    EXPECT_EQ(scrambling.EncryptDecrypt(stored), WithCoins(5).ToJson());
    EXPECT_EQ(scrambling.Load("main"), WithCoins(5));

    // A reader with scrambling off cannot parse it; its backup is scrambled too, so nothing loads.
    eng::LogCapture log;
    EXPECT_FALSE(handler.Load("main"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Failed to load data file. Attempting to roll back."));
}

TEST_F(SaveFileTest, NoOrUnsafeProfileIdsTouchNothing) {
    WriteFile(folder.Path() / "keep.txt", "keep");
    eng::LogCapture log;
    for (const char* id : {"", ".", "..", "a/b", "../escape", "a\\b"}) {
        EXPECT_FALSE(handler.Save(WithCoins(1), id)) << id;
        EXPECT_FALSE(handler.Load(id)) << id;
        handler.Delete(id);
    }
    EXPECT_EQ(ReadFile(folder.Path() / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "escape"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(log.Contains("refused: the profile id \"\"")); // no profile selected is not an error
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "refused: the profile id \"..\""));
}

// A cut-off write (zero bytes), a damaged file, or a file lost while its backup survived: the backup
// is restored and the damaged file is kept aside.
TEST_F(SaveFileTest, ABadOrMissingFileRollsBackToTheBackup) {
    struct Case {
        const char* name;
        const char* content; // nullptr: the data file is missing
    };
    const Case cases[] = {
        {"zero bytes", ""}, {"damaged", "{\"resources\":{\"RE0"}, {"only a backup", nullptr}};
    for (const Case& c : cases) {
        ASSERT_TRUE(handler.Save(WithCoins(40), "p"));
        if (c.content)
            WriteFile(File("p"), c.content);
        else
            fs::remove(File("p"));
        eng::LogCapture log;
        const auto loaded = handler.Load("p");
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(*loaded, WithCoins(40)) << c.name;
        EXPECT_EQ(ReadFile(File("p")), ReadFile(Backup("p"))) << c.name;
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Had to roll back to backup file at: ")) << c.name;
        if (c.content) {
            EXPECT_EQ(ReadFile(File("p").string() + ".damaged"), c.content) << c.name;
        }
        fs::remove_all(folder.Path() / "p");
    }
}

// Nothing that failed to read is written over: both files are kept aside (so a fresh profile saved next
// cannot replace them), and a damaged copy kept by an earlier run stays as it is.
TEST_F(SaveFileTest, ADamagedFileWithADamagedBackupKeepsBoth) {
    WriteFile(File("p").string() + ".damaged", "from an earlier run");
    WriteFile(File("p"), "garbage");
    WriteFile(Backup("p"), "{\"passedLevel\":null}");
    eng::LogCapture log;
    EXPECT_FALSE(handler.Load("p"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Error occured when trying to load file at path: "));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, " and backup did not work."));
    EXPECT_FALSE(handler.Load("p")); // read again (start-up reads the profile twice): nothing more moves

    EXPECT_EQ(ReadFile(File("p").string() + ".damaged"), "from an earlier run");
    EXPECT_EQ(ReadFile(File("p").string() + ".damaged-2"), "garbage");
    EXPECT_EQ(ReadFile(Backup("p").string() + ".damaged"), "{\"passedLevel\":null}");
    EXPECT_FALSE(fs::exists(File("p")));
    EXPECT_FALSE(fs::exists(Backup("p")));
    EXPECT_FALSE(fs::exists(File("p").string() + ".damaged-3"));

    // A file missing with only a damaged backup: the backup is kept aside, never copied into place.
    WriteFile(Backup("q"), "not a save");
    EXPECT_FALSE(handler.Load("q"));
    EXPECT_FALSE(fs::exists(File("q")));
    EXPECT_EQ(ReadFile(Backup("q").string() + ".damaged"), "not a save");
}

// A folder in the data file's place: it is moved aside once, the backup is restored, and saves work again.
TEST_F(SaveFileTest, AFolderInPlaceOfTheFileIsMovedAsideAndTheBackupUsed) {
    ASSERT_TRUE(handler.Save(WithCoins(30), "p"));
    fs::remove(File("p"));
    WriteFile(File("p") / "inside.txt", "someone's file");
    eng::LogCapture log;
    EXPECT_EQ(handler.Load("p"), WithCoins(30));
    EXPECT_EQ(handler.Load("p"), WithCoins(30));
    ASSERT_TRUE(handler.Save(WithCoins(31), "p"));
    EXPECT_EQ(handler.Load("p"), WithCoins(31));
    int reports = 0;
    for (const auto& e : log.Entries())
        reports += e.message.find("is not a file") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
    EXPECT_EQ(ReadFile(File("p").string() + ".damaged/inside.txt"), "someone's file");

    // The same when the folder appears while the game runs: the next save moves it and succeeds.
    fs::remove(File("p"));
    fs::create_directories(File("p"));
    EXPECT_TRUE(handler.Save(WithCoins(32), "p"));
    EXPECT_EQ(handler.Load("p"), WithCoins(32));
    EXPECT_TRUE(fs::is_directory(File("p").string() + ".damaged-2"));
    // And in the backup's place.
    fs::remove(Backup("p"));
    fs::create_directories(Backup("p"));
    EXPECT_TRUE(handler.Save(WithCoins(33), "p"));
    EXPECT_EQ(ReadFile(Backup("p")), WithCoins(33).ToJson());
}

// Saves killed before their rename leave temporary files with random names; the next load clears them, so
// they do not pile up crash after crash. Nothing else in the folder is touched.
TEST_F(SaveFileTest, TemporaryFilesOfKilledSavesAreClearedOnLoad) {
    ASSERT_TRUE(handler.Save(WithCoins(5), "p"));
    const fs::path profile = File("p").parent_path();
    WriteFile(profile / "data.game.tmp-0123456789abcdef", "half a sa");
    WriteFile(profile / "data.game.bak.tmp-fedcba9876543210", "");
    WriteFile(profile / "notes.txt", "mine");
    fs::create_directories(profile / "data.game.tmp-folder");
    EXPECT_EQ(handler.Load("p"), WithCoins(5));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(profile))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data.game", "data.game.bak", "data.game.tmp-folder", "notes.txt"}));
}

// A link planted under the name the save's temporary file once had does not carry the save elsewhere.
TEST_F(SaveFileTest, ALinkAtTheOldTemporaryNameIsNotWrittenThrough) {
    const fs::path victim = folder.Path() / "victim.txt";
    WriteFile(victim, "keep me");
    fs::create_directories(File("p").parent_path());
    fs::create_symlink(victim, File("p").string() + ".tmp");
    ASSERT_TRUE(handler.Save(WithCoins(3), "p"));
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(handler.Load("p"), WithCoins(3));
}

TEST_F(SaveFileTest, ADamagedFileWithoutABackupIsKeptAside) {
    WriteFile(File("p"), "garbage");
    eng::LogCapture log;
    EXPECT_FALSE(handler.Load("p"));
    EXPECT_TRUE(
        log.Contains(eng::LogLevel::Error, "Tried to roll back, but no backup file exists to roll back to."));
    EXPECT_EQ(ReadFile(File("p").string() + ".damaged"), "garbage");
    ASSERT_TRUE(handler.Save(WithCoins(1), "p")); // a new save does not overwrite the damaged one
    EXPECT_EQ(ReadFile(File("p").string() + ".damaged"), "garbage");
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndBackupAndIsReported) {
    // A file name so long that no temporary file can be made beside it (the names allow 255 bytes).
    const std::string longName(245, 'n');
    FileDataHandler longNames(folder.String(), longName, false);
    const fs::path file = folder.Path() / "p" / longName;
    WriteFile(file, WithCoins(10).ToJson());
    WriteFile(file.string() + ".bak", WithCoins(10).ToJson());
    eng::LogCapture log;
    EXPECT_FALSE(longNames.Save(WithCoins(20), "p"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Error occured when trying to save data to file: "));
    EXPECT_EQ(longNames.Load("p"), WithCoins(10));
    EXPECT_EQ(ReadFile(file.string() + ".bak"), WithCoins(10).ToJson());
}

TEST_F(SaveFileTest, AllProfilesSkipFoldersWithoutDataInNameOrder) {
    ASSERT_TRUE(handler.Save(WithCoins(2), "beta"));
    ASSERT_TRUE(handler.Save(WithCoins(1), "alpha"));
    fs::create_directories(folder.Path() / "empty");
    ASSERT_TRUE(handler.Save(WithCoins(3), "gamma"));
    fs::remove(File("gamma")); // only its backup is left: it still counts
    WriteFile(folder.Path() / "stray.txt", "not a folder");
    eng::LogCapture log;
    const auto profiles = handler.LoadAllProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].first, "alpha");
    EXPECT_EQ(profiles[1].first, "beta");
    EXPECT_EQ(profiles[2].first, "gamma");
    EXPECT_EQ(profiles[2].second, WithCoins(3));
    EXPECT_TRUE(
        log.Contains(eng::LogLevel::Warning,
                     "Skipping directory when loading all profiles because it does not contain data: empty"));
}

TEST_F(SaveFileTest, TheMostRecentProfileIsTheLatestInstant) {
    EXPECT_FALSE(handler.GetMostRecentlyUpdatedProfileId());
    // Across the autumn daylight-saving change in central Europe: b is saved 45 minutes after a,
    // although its local wall-clock time (02:15 CET) reads earlier than a's (02:30 CEST).
    const auto a = std::chrono::system_clock::time_point(std::chrono::seconds(1761438600)); // 00:30 UTC
    const auto b = a + std::chrono::minutes(45);
    GameData first = WithCoins(1), second = WithCoins(2), same = WithCoins(3);
    first.lastUpdated = DateValue::FromTimePoint(a);
    second.lastUpdated = DateValue::FromTimePoint(b);
    same.lastUpdated = second.lastUpdated;
    ASSERT_TRUE(handler.Save(second, "b"));
    ASSERT_TRUE(handler.Save(first, "a"));
    EXPECT_EQ(handler.GetMostRecentlyUpdatedProfileId(), "b");
    ASSERT_TRUE(handler.Save(same, "c")); // a tie keeps the first in folder order
    EXPECT_EQ(handler.GetMostRecentlyUpdatedProfileId(), "b");
}

// A save goes to the folder its path names at the time of the save, whatever happened to the folder of
// the save before (moved away, removed, removed and made again): never into a folder no longer at the path.
TEST_F(SaveFileTest, ASaveFollowsTheProfileFolderItsPathNames) {
    struct Case {
        const char* name;
        void (*change)(const fs::path& profileFolder);
        bool movedAway;
    };
    const Case cases[] = {
        {"moved away", [](const fs::path& p) { fs::rename(p, p.string() + "-moved"); }, true},
        {"removed", [](const fs::path& p) { fs::remove_all(p); }, false},
        {"removed and made again", [](const fs::path& p) { fs::remove_all(p), fs::create_directories(p); }, false},
    };
    for (const Case& c : cases) {
        const fs::path profileFolder = folder.Path() / "p";
        ASSERT_TRUE(handler.Save(WithCoins(1), "p")) << c.name;
        ASSERT_TRUE(handler.Save(WithCoins(2), "p")) << c.name;
        c.change(profileFolder);
        ASSERT_TRUE(handler.Save(WithCoins(3), "p")) << c.name;
        EXPECT_EQ(ReadFile(File("p")), WithCoins(3).ToJson()) << c.name;
        EXPECT_EQ(ReadFile(Backup("p")), WithCoins(3).ToJson()) << c.name;
        if (c.movedAway) {
            EXPECT_EQ(ReadFile(profileFolder.string() + "-moved/data.game"), WithCoins(2).ToJson()) << c.name;
            fs::remove_all(profileFolder.string() + "-moved");
        }
        EXPECT_EQ(handler.Load("p"), WithCoins(3)) << c.name;
        fs::remove_all(profileFolder);
    }
}

TEST_F(SaveFileTest, DeleteRemovesOnlyTheProfileFolder) {
    ASSERT_TRUE(handler.Save(WithCoins(1), "a"));
    ASSERT_TRUE(handler.Save(WithCoins(2), "b"));
    handler.Delete("a");
    EXPECT_FALSE(fs::exists(folder.Path() / "a"));
    EXPECT_TRUE(fs::exists(File("b")));
    eng::LogCapture log;
    handler.Delete("a");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                             "Tried to delete profile data, but data was not found at path: "));
    EXPECT_TRUE(fs::exists(folder.Path()));
}

// A save is kept (and copied to the backup) only when what it wrote reads back. Records with something
// unusual in them are read back as a load reads them: text that is not UTF-8 or a float beyond what the
// reader takes fails the save and leaves the last good save and backup; anything readable, even non-ASCII
// or written in exponent form, is saved and loads as it was saved, scrambled or not.
TEST_F(SaveFileTest, ASaveIsKeptOnlyWhenWhatItWroteReadsBack) {
    struct Case {
        const char* name;
        void (*change)(GameData&);
        bool readsBack;
    };
    const Case cases[] = {
        {"everyday", [](GameData&) {}, true},
        {"non-ASCII id", [](GameData& d) { d.curBall = "B\xC3\xB3ng \xF0\x9F\x8E\x88"; }, true},
        {"escaped id", [](GameData& d) { d.passedLevel.push_back("LVL\"\\\n\x01"); }, true},
        {"tiny float", [](GameData& d) { d.curGiftProcess = 1e-7f; }, true},
        {"large double", [](GameData& d) { d.lastSaveTime = 1e300; }, true},
        {"not UTF-8", [](GameData& d) { d.curBall = "BALL\xFF"; }, false},
        {"float too large to read", [](GameData& d) { d.soundVolume = std::numeric_limits<float>::max(); }, false},
    };
    for (const bool scrambled : {false, true}) {
        for (const Case& c : cases) {
            if (scrambled && !c.readsBack)
                continue; // unscrambling turns stray bytes into U+FFFD: such a save reads, changed
            TempFolder own;
            FileDataHandler saves(own.String(), "data.game", scrambled);
            ASSERT_TRUE(saves.Save(WithCoins(1), "p"));
            GameData record = WithCoins(2);
            c.change(record);
            eng::LogCapture log;
            EXPECT_EQ(saves.Save(record, "p"), c.readsBack) << c.name;
            const fs::path file = own.Path() / "p" / "data.game";
            if (c.readsBack) {
                EXPECT_EQ(saves.Load("p"), record) << c.name << (scrambled ? ", scrambled" : "");
                EXPECT_EQ(ReadFile(file.string() + ".bak"), ReadFile(file)) << c.name;
            } else {
                EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "could not be verified")) << c.name;
                EXPECT_EQ(ReadFile(file.string() + ".bak"), WithCoins(1).ToJson()) << c.name;
            }
        }
    }
}
