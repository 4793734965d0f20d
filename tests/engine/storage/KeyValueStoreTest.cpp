/*
 * Exercises the key-value store against real files in a scratch folder. The usual pattern is to
 * write through one store object and read through a second one on the same path, so that a value
 * can only have arrived by way of the file. Other tests plant damaged text, leftover temporary
 * files or a folder at that path, then check the store's answers, the captured log and the names
 * left in the folder. Saving is automatic unless a test turns it off, so a single Set call is
 * normally enough to change the file.
 */
#include "StorageFolder.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteFile.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace eng;
using DateTime = KeyValueStore::DateTime;

namespace {

DateTime FromNanos(long long nanos) {
    // The cast is explicit because a clock may tick more coarsely than a nanosecond, and such a
    // narrowing does not convert implicitly.
    return DateTime{std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds{nanos})};
}

TEST(KeyValueStore, EveryTypeRoundTripsThroughTheFile) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DateTime moment = FromNanos(1'793'525'405'123'456'789LL); // 2026-11-01, to the nanosecond
    // One day and one nanosecond before the epoch, which is 1969-12-30T23:59:59.999999999Z. A
    // negative count with a fraction shows whether the seconds are rounded down or wrongly towards
    // zero.
    const DateTime before1970 = FromNanos(-86'400'000'000'001LL);
    {
        KeyValueStore store(file);
        store.SetInt("CountOpenGame", 3);
        store.SetInt("intLow", std::numeric_limits<std::int32_t>::min());
        store.SetInt("intHigh", std::numeric_limits<std::int32_t>::max());
        store.SetLong("RemoteVariable_long", std::numeric_limits<std::int64_t>::min());
        store.SetLong("longHigh", std::numeric_limits<std::int64_t>::max());
        store.SetBool("IsRemoveAds", true);
        store.SetBool("no", false);
        store.SetFloat("float", 0.1f);
        store.SetFloat("floatTiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("floatNan", nan);
        store.SetDouble("double", 1.0 / 3.0);
        store.SetDouble("doubleInf", -inf);
        store.SetString("string", "quotes \" \\ newline \n tab \t unicode é 気球");
        store.SetString("empty", "");
        store.SetDateTime("lastTimePlay", moment);
        store.SetDateTime("old", before1970);
        store.SetDateTime("min", DateTime::min());
        store.SetDateTime("max", DateTime::max());
    }
    // The first store is gone by now, so the values below come from the file. The numbers are
    // compared exactly, which means the text must carry enough digits to restore the same float or
    // double.
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("CountOpenGame", 0), 3);
    EXPECT_EQ(store.GetInt("intLow"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetInt("intHigh"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetLong("RemoteVariable_long"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.GetLong("longHigh"), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(store.GetBool("IsRemoveAds", false));
    EXPECT_FALSE(store.GetBool("no", true));
    EXPECT_EQ(store.GetFloat("float"), 0.1f);
    EXPECT_EQ(store.GetFloat("floatTiny"), std::numeric_limits<float>::denorm_min());
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(store.GetFloat("floatNan")));
    EXPECT_EQ(store.GetDouble("double"), 1.0 / 3.0);
    EXPECT_EQ(store.GetDouble("doubleInf"), -inf);
    EXPECT_EQ(store.GetString("string"), "quotes \" \\ newline \n tab \t unicode é 気球");
    EXPECT_TRUE(store.HasKey("empty"));
    // An empty string is a stored value, not a missing one, so the default must not be returned.
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetDateTime("lastTimePlay", {}), moment);
    EXPECT_EQ(store.GetDateTime("old", {}), before1970);
    EXPECT_EQ(store.GetDateTime("min", {}), DateTime::min());
    EXPECT_EQ(store.GetDateTime("max", {}), DateTime::max());
    // The file is for people too: one readable line per value.
    EXPECT_NE(
        ReadAll(file).find("\"lastTimePlay\": {\n      \"datetime\": \"2026-11-01T09:30:05.123456789Z\""),
        std::string::npos);
}

TEST(KeyValueStore, AMissingKeyOrAValueOfAnotherTypeGivesTheDefault) {
    StorageFolder folder;
    KeyValueStore store(folder / "prefs.json");
    store.SetInt("int", 5);
    store.SetString("text", "5");
    store.SetBool("flag", true);
    store.SetDouble("real", 2.5);

    EXPECT_EQ(store.GetInt("missing", 7), 7);
    // Types are matched strictly, with no conversion even where none of the value would be lost:
    // the int 5 read as a long gives the default 9, and the double 2.5 read as a float gives 0.5.
    EXPECT_EQ(store.GetLong("int", 9), 9);
    EXPECT_EQ(store.GetFloat("int", 1.5f), 1.5f);
    EXPECT_FALSE(store.GetBool("int", false));
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetInt("flag", 4), 4);
    EXPECT_EQ(store.GetFloat("real", 0.5f), 0.5f);
    // 42 ns after the epoch differs from a default-constructed DateTime, so the check proves that
    // the caller's own fallback comes back.
    const DateTime fallback = FromNanos(42);
    EXPECT_EQ(store.GetDateTime("text", fallback), fallback);

    // Writing under another type replaces the value and its type.
    store.SetLong("int", 6);
    EXPECT_EQ(store.GetInt("int", -1), -1);
    EXPECT_EQ(store.GetLong("int", -1), 6);
}

TEST(KeyValueStore, DeletesAreKept) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    {
        KeyValueStore store(file);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.DeleteKey("b");
        // Deleting a key that does not exist is harmless and must not disturb the others.
        store.DeleteKey("never there");
        EXPECT_FALSE(store.HasKey("b"));
    }
    {
        KeyValueStore store(file);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("c"), 3);
        // The third store below shows that this, too, reached the file without a call to Save.
        store.DeleteAll();
    }
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST(KeyValueStore, WithAutoSaveOffChangesWaitForSave) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    KeyValueStore store(file);
    store.SetInt("kept", 1);
    // The text is taken after the automatic save of "kept", so the comparison below would reveal
    // any write made while saving is off.
    const std::string before = ReadAll(file);

    store.SetAutoSave(false);
    for (int i = 0; i < 10; ++i)
        store.SetString("RemoteVariable_" + std::to_string(i), "v");
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(KeyValueStore(file).GetString("RemoteVariable_9"), "v");

    // Reload drops what was not saved.
    store.SetInt("kept", 2);
    // Automatic saving is still off, so the 2 exists only in memory, and reading the file again
    // brings back the 1.
    store.Reload();
    EXPECT_EQ(store.GetInt("kept"), 1);
}

TEST(KeyValueStore, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In order: an empty file, JSON with its last brace missing, bytes that are not JSON, an array
    // at the top, no format number, a format other than 1, and entries that are not an object. The
    // last four are about shape, so parsing alone is not enough to accept a file.
    const char* damaged[] = {
        "",
        "{\"format\": 1, \"entries\": {\"CountOpenGame\": {\"int\": 3}",
        "\x89PNG\r\n\x1a\n binary junk",
        "[1, 2, 3]",
        "{\"entries\": {}}",
        "{\"format\": 2, \"entries\": {}}",
        "{\"format\": 1, \"entries\": []}",
    };
    for (const char* text : damaged) {
        StorageFolder folder;
        const auto file = folder / "prefs.json";
        WriteAll(file, text);
        // The capture comes before the store so that messages logged while the store is being
        // constructed are caught as well.
        LogCapture log;
        KeyValueStore store(file);
        EXPECT_FALSE(store.HasKey("CountOpenGame")) << text;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is damaged")) << text;

        // The bad file is kept, byte for byte, beside the store; the store itself starts afresh.
        const auto files = folder.Files();
        // A single file means the damaged one was moved, not copied, and that no fresh prefs.json
        // is written until something is set.
        ASSERT_EQ(files.size(), 1u) << text;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. What follows the prefix is left open, and the log must give the full name.
        EXPECT_EQ(files[0].rfind("prefs.json.damaged-", 0), 0u) << files[0];
        EXPECT_EQ(ReadAll(folder / files[0]), text);
        EXPECT_TRUE(log.Contains(files[0])) << text;

        store.SetInt("CountOpenGame", 1);
        EXPECT_EQ(KeyValueStore(file).GetInt("CountOpenGame"), 1) << text;
    }
}

TEST(KeyValueStore, ABadEntryIsLeftOutAndTheRestKept) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    WriteAll(file, R"({"format": 1, "entries": {
        "good": {"int": 4},
        "tooBig": {"int": 3000000000},
        "wrongShape": 5,
        "badDate": {"datetime": "2026-02-30T00:00:00Z"},
        "unknownType": {"colour": "red"},
        "alsoGood": {"string": "yes"}
    }})");
    LogCapture log;
    // Faults inside one entry cost only that entry. 3000000000 is above the int limit of
    // 2147483647, wrongShape is a bare number where an object with a type name belongs, and
    // February has no 30th day.
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("good"), 4);
    EXPECT_EQ(store.GetString("alsoGood"), "yes");
    for (const char* key : {"tooBig", "wrongShape", "badDate", "unknownType"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "key '" + std::string(key) + "'")) << key;
    }
    // Bad entries are warnings, not errors, and the file stays under its own name instead of being
    // set aside as damaged.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"prefs.json"});
}

TEST(KeyValueStore, ALeftoverTemporaryFileNeverReplacesTheStore) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    KeyValueStore(file).SetInt("CountOpenGame", 5);
    // What a write cut off before its rename leaves behind: a newer but partial file.
    WriteAll(folder / (AtomicWriteTempPrefix(file) + "12345-0"),
             R"({"format": 1, "entries": {"CountOpenGame": {"in)");
    // This leftover is complete and valid but has no entries. If the store took it for a newer
    // save, CountOpenGame would be lost, so being readable must not be enough to adopt it.
    WriteAll(folder / (AtomicWriteTempPrefix(file) + "12345-1"), R"({"format": 1, "entries": {}})");
    // The name belongs to another file's writes, so the clean-up for prefs.json has to leave it
    // alone.
    WriteAll(folder / "other.json.tmp-1-0", "not ours");

    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("CountOpenGame"), 5);
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"other.json.tmp-1-0", "prefs.json"}));
}

// Rewriting the store keeps one spare beside it (the text before the last write), never more, and the
// next store loaded from the file clears it and reads the last write.
TEST(KeyValueStore, RewritesKeepOneSpareThatTheNextLoadClears) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    {
        KeyValueStore store(file);
        for (int i = 1; i <= 4; ++i) {
            store.SetInt("CountOpenGame", i);
            const auto files = folder.Files();
            // The first write leaves prefs.json alone; from the second on, the text it replaced
            // stays beside it, which makes two. Without reuse or removal of the spare, the fourth
            // write would leave four files.
            ASSERT_LE(files.size(), 2u) << i;
            for (const std::string& name : files)
                EXPECT_TRUE(name == "prefs.json" || name.rfind(AtomicWriteTempPrefix(file), 0) == 0) << name;
        }
        EXPECT_EQ(folder.Files().size(), 2u);
    }
    KeyValueStore reloaded(file);
    EXPECT_EQ(reloaded.GetInt("CountOpenGame"), 4);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"prefs.json"});
}

TEST(KeyValueStore, AStoreThatCannotBeSavedSaysSoAndKeepsItsChanges) {
    StorageFolder folder;
    const auto file = folder / "prefs.json";
    std::filesystem::create_directories(file); // a folder where the file should be
    LogCapture log;
    KeyValueStore store(file);
    store.SetInt("a", 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be saved"));
    // A failed save must leave the change marked as unsaved, so that a later Save tries again,
    // while reads go on returning the new value from memory.
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    // Clearing the log first makes the count below cover the explicit Save alone: one failed save,
    // one error.
    log.Clear();
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // No temporary file is left behind by the failed writes.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"prefs.json"});
}

TEST(KeyValueStore, DateTimeTextIsStrict) {
    DateTime out;
    ASSERT_TRUE(KeyValueStore::ParseDateTime("1970-01-01T00:00:00Z", out));
    EXPECT_EQ(out, FromNanos(0));
    // 2000 is a leap year because it divides by 400, so 29 February is valid. The short fraction
    // .5 means half a second and is written back with all nine digits.
    ASSERT_TRUE(KeyValueStore::ParseDateTime("2000-02-29T23:59:59.5Z", out));
    EXPECT_EQ(KeyValueStore::FormatDateTime(out), "2000-02-29T23:59:59.500000000Z");
    // One nanosecond before the epoch belongs to the last second of 1969, so formatting must round
    // the seconds down and keep the fraction positive.
    EXPECT_EQ(KeyValueStore::FormatDateTime(FromNanos(-1)), "1969-12-31T23:59:59.999999999Z");

    // Each text breaks one rule, such as a missing Z, a space for the T, 29 February in a common
    // year, hour 24, a point with no digits after it, ten fraction digits or a sign in the year.
    // The year 9999 is well formed but out of range: 64-bit nanoseconds since 1970 run out in
    // 2262.
    for (const char* bad :
         {"", "2026-11-01", "2026-11-01T09:30:05", "2026-11-01 09:30:05Z", "2026-13-01T00:00:00Z",
          "2026-02-29T00:00:00Z", "2026-11-01T24:00:00Z", "2026-11-01T09:60:00Z", "2026-11-01T09:30:05.Z",
          "2026-11-01T09:30:05.1234567890Z", "2026-11-01T09:30:05Zjunk", "9999-01-01T00:00:00Z",
          "+026-11-01T09:30:05Z"})
        EXPECT_FALSE(KeyValueStore::ParseDateTime(bad, out)) << bad;
}

} // namespace
