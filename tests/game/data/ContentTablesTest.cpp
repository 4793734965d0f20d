/*
 * Checks the game's real content sheets. For each test the fixture reads the sheet folder and
 * bakes it into fresh tables, which the test then walks. One test demands a bake without errors;
 * the others look for rows named by constants, for level ids in a dependable order, and for the
 * fields a row needs to be usable.
 */
#include "engine/core/Log.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"
#include "game/Scripts/Global/Constant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

using namespace TabulaImpl;

namespace {

// BG_CONTENT_DIR wins whenever it is set, then the source folder fixed at build time. The last
// resort is relative, so it depends on the folder the tests are run from.
std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("BG_CONTENT_DIR"))
        return dir;
#ifdef BG_SOURCE_DIR
    return std::filesystem::path(BG_SOURCE_DIR) / "content";
#else
    return "content";
#endif
}

class ContentTables : public ::testing::Test {
protected:
    // The result is kept rather than asserted, so a failed bake is reported by
    // BakeWithoutASingleProblem while the other tests still examine the tables.
    void SetUp() override {
        const SheetTexts sheets = SheetImporter::ReadFolder(ContentDir() / "data");
        ok = importer.Bake(sheets, tables);
    }
    SheetContainer tables;
    SheetImporter importer;
    bool ok = false;
};

} // namespace

TEST_F(ContentTables, BakeWithoutASingleProblem) {
    EXPECT_TRUE(ok);
    for (const std::string& error : importer.Errors())
        ADD_FAILURE() << error;
}

TEST_F(ContentTables, TheRowsTheCodeNamesExist) {
    for (const std::string_view id : {"BALL001", "BALL005", "BALL009", "BALL010", "BALL015", "BALL020"})
        EXPECT_NE(tables.Balls.Find(id), nullptr) << id;
    EXPECT_NE(tables.Protectors.Find(Constant::Default::PROTECTOR), nullptr);
    EXPECT_NE(tables.Levels.Find(Constant::Default::LEVEL), nullptr);
    EXPECT_NE(tables.Resources.Find(ResourcesKey::COIN), nullptr);
    ASSERT_NE(tables.Balls.Find(Constant::Default::BALL), nullptr);
    EXPECT_EQ(tables.Balls.Find(Constant::Default::BALL)->UnlockType, UnlockType::Free);
    for (const std::string& gift : Constant::GIFT) {
        ASSERT_NE(tables.Balls.Find(gift), nullptr) << gift;
        EXPECT_EQ(tables.Balls.Find(gift)->UnlockType, UnlockType::Gift) << gift;
    }
}

// The level pages walk the sheet order and the next-level rule sorts ids as text: they agree only
// when the sheet lists "LVL" + three digits in ascending order.
TEST_F(ContentTables, LevelIdsAreThreeDigitsInAscendingOrder) {
    const std::regex levelId("LVL[0-9]{3}");
    // Without this, an empty sheet would skip the loop and pass.
    ASSERT_GT(tables.Levels.Count(), 0u);
    for (std::size_t i = 0; i < tables.Levels.Count(); ++i) {
        const Level& level = tables.Levels[i];
        EXPECT_TRUE(std::regex_match(level.Id, levelId)) << level.Id;
        if (i > 0) {
            EXPECT_LT(tables.Levels[i - 1].Id, level.Id) << "row " << tables.Levels.SourceRow(i);
        }
        EXPECT_FALSE(level.Stages.empty()) << level.Id;
        EXPECT_GT(level.Speed, 0.0f) << level.Id;
        if (level.IsHasGift()) {
            ASSERT_NE(level.GetGift(), nullptr) << level.Id;
            EXPECT_EQ(level.GetGift()->UnlockType, UnlockType::Gift) << level.Id;
        }
    }
}

TEST_F(ContentTables, RowsNameTheirTemplatesAndPrices) {
    for (std::size_t i = 0; i < tables.Balls.Count(); ++i) {
        const Ball& ball = tables.Balls[i];
        EXPECT_FALSE(ball.PrefabAddress.empty()) << ball.Id;
        EXPECT_FALSE(ball.SkinName.empty()) << ball.Id;
        EXPECT_FALSE(ball.Name.empty()) << ball.Id;
        // Both sides are true or false and must agree: a price above 0 goes with UnlockType::Coin
        // and with no other type. A Gift ball priced 100 gives true against false and fails.
        EXPECT_EQ(ball.Price > 0, ball.UnlockType == UnlockType::Coin) << ball.Id;
    }
    // Stages may share an address: the set keeps one copy, so the count below is 1 when some stage
    // uses it and 0 when none does.
    std::set<std::string> addresses;
    for (std::size_t i = 0; i < tables.Stages.Count(); ++i)
        addresses.insert(tables.Stages[i].PrefabAddress);
    for (int s = 1; s <= 64; ++s) {
        // Adding 10000 and dropping the first digit pads to four digits: 7 becomes 10007, then
        // Stage0007.
        const std::string address = "Stage" + std::to_string(10000 + s).substr(1);
        EXPECT_EQ(addresses.count(address), 1u) << address;
    }
    for (std::size_t i = 0; i < tables.Protectors.Count(); ++i) {
        EXPECT_FALSE(tables.Protectors[i].PrefabAddress.empty());
        EXPECT_GT(tables.Protectors[i].MoveSpeed, 0.0f);
        EXPECT_GT(tables.Protectors[i].Size, 0.0f);
    }
}
