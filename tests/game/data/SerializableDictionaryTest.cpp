/*
 * Checks a dictionary that is stored as two parallel JSON lists, one of keys and one of values.
 * The tests build it from a null map, a filled map and JSON text, then compare sizes, entries and
 * the text written back. Bad lists still give a dictionary and leave an error in the captured log,
 * while the field codec refuses a wrongly typed key through its return value and an error string.
 */
#include "game/PluginPackages/Utilities/SerializableDictionary.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Dictionary = SerializableDictionary<std::string, int>;

TEST(SerializableDictionary, ANullSourceGivesAnEmptyDictionary) {
    Dictionary d(nullptr);
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(d.Keys().empty());
    EXPECT_TRUE(d.Values().empty());
}

TEST(SerializableDictionary, ThreeEntriesSurviveTheTwoListForm) {
    const std::map<std::string, int> source{{"a", 1}, {"b", 2}, {"c", 3}};
    Dictionary d(&source);
    const nlohmann::json j = d;
    EXPECT_EQ(j.dump(), R"({"keys":["a","b","c"],"values":[1,2,3]})");
    const auto back = j.get<Dictionary>();
    const std::map<std::string, int>& entries = back;
    EXPECT_EQ(entries, source);
}

TEST(SerializableDictionary, MismatchedListsRestoreOnlyCompletePairs) {
    eng::LogCapture log;
    // Three keys meet two values: a=1 and b=2 are restored and c is dropped, so the size is 2.
    const auto d = nlohmann::json::parse(R"({"keys":["a","b","c"],"values":[1,2]})").get<Dictionary>();
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.at("b"), 2);
    EXPECT_TRUE(log.Contains(
        eng::LogLevel::Error,
        "Tried to deserialize a SerializableDictionary, but the amount of keys (3) does not match "
        "the number of values (2) which indicates that something went wrong"));
}

TEST(SerializableDictionary, ARepeatedKeyKeepsItsFirstPair) {
    eng::LogCapture log;
    const auto d = nlohmann::json::parse(R"({"keys":["a","a"],"values":[1,2]})").get<Dictionary>();
    // Positions count from zero, so position 1 is the second "a"; its value 2 is dropped and 1
    // stays.
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d.at("a"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "key at position 1 is already present"));
}

namespace {

// Discards deferred references, which is enough here because string keys and int values refer to
// no objects.
struct NoReferences : eng::LoadContext {
    const std::string& File() const override { return file; }
    void DeferReference(const eng::Json&, std::function<bool(eng::GameObject*)>) override {}
    std::string file = "test.prefab";
};
struct NoSaveReferences : eng::SaveContext {
    eng::Json ReferenceTo(const eng::GameObject*) override { return nullptr; }
};

} // namespace

// A component field of this type goes through the prefab loader's codec in the same two-list form.
TEST(SerializableDictionary, TheFieldCodecUsesTheTwoListForm) {
    NoReferences load;
    NoSaveReferences save;
    Dictionary d;
    std::string error;
    ASSERT_TRUE(eng::FieldCodec<Dictionary>::Read(d, eng::Json::parse(R"({"keys":["x","y"],"values":[4,5]})"),
                                                  load, error))
        << error;
    EXPECT_EQ(d.at("y"), 5);
    EXPECT_EQ(eng::FieldCodec<Dictionary>::Write(d, save).dump(), R"({"keys":["x","y"],"values":[4,5]})");
    // The number 1 is no string key. The error names the list first and then the index inside it.
    EXPECT_FALSE(eng::FieldCodec<Dictionary>::Read(d, eng::Json::parse(R"({"keys":[1]})"), load, error));
    EXPECT_EQ(error, "keys: [0]: expected a string");
}
