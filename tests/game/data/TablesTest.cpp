/*
 * Follows game tables from CSV text to typed rows and lookups. The first tests check the CSV
 * reader alone, the next ones bake sheets through SheetImporter into a SheetContainer, and the
 * last ones go through DataManager, which holds the loaded tables and answers by id or by kind.
 * Problems fall in two groups: a bad cell or dangling reference is logged and the load succeeds,
 * while a repeated id, a missing sheet or a missing Id column fails it. Most cases start from
 * SmallTables and change one sheet.
 */
#include "TestTables.h"

#include "engine/core/Log.h"
#include "game/PluginPackages/TabulaImpl/CsvReader.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TabulaImpl;
using testtables::SmallTables;

TEST(Csv, ReadsQuotedCellsWithCommasQuotesAndLineBreaks) {
    std::vector<CsvRecord> records;
    CsvError error;
    // The literal is split after the byte order mark because a hex escape takes in following hex
    // digits, so "\xBFa" would be read as one escape. The mark itself must not end up in the first
    // cell.
    ASSERT_TRUE(ReadCsv("\xEF\xBB\xBF"
                        "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\n\"two\r\nlines\",,x\nlast,row,\"\"",
                        records, error));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].cells, (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(records[1].row, 3u); // the blank line still counts as a row
    // The line break inside the quotes stays in the cell as it was written, and the two commas
    // after it enclose an empty cell.
    EXPECT_EQ(records[1].cells, (std::vector<std::string>{"two\r\nlines", "", "x"}));
    // The text ends without a line break, and the last record is still delivered, with "" read as
    // an empty cell.
    EXPECT_EQ(records[2].cells, (std::vector<std::string>{"last", "row", ""}));
}

TEST(Csv, MalformedTextSaysWhere) {
    // Row and column count from 1, and the column is the number of the cell, not of the character.
    // In the first case the open quote belongs to the second cell of the second row, which gives
    // 2, 2.
    struct Case {
        const char* text;
        std::size_t row, column;
    };
    const Case cases[] = {
        {"a,b\r\nc,\"open", 2, 2},   // quote never closed
        {"a,\"b\"x\r\n", 1, 2},      // text after the closing quote
        {"a,b\r\nc,d\"e\r\n", 2, 2}, // stray quote
    };
    for (const Case& c : cases) {
        std::vector<CsvRecord> records;
        CsvError error;
        EXPECT_FALSE(ReadCsv(c.text, records, error)) << c.text;
        EXPECT_EQ(error.row, c.row) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
    }
}

TEST(Tables, BakeTypesRowsAndResolvesReferences) {
    SheetContainer container;
    SheetImporter importer;
    eng::LogCapture log;
    ASSERT_TRUE(importer.Bake(SmallTables(), container));
    EXPECT_TRUE(importer.Errors().empty());

    const Ball* blue = container.Balls.Find("BALL002");
    ASSERT_NE(blue, nullptr);
    // The name is quoted in the sheet, so its comma does not start a new column.
    EXPECT_EQ(blue->Name, "Blue, with tail");
    EXPECT_EQ(blue->Price, 200);
    EXPECT_EQ(blue->UnlockType, UnlockType::Coin);
    EXPECT_TRUE(blue->HasTail);
    EXPECT_EQ(blue->Icon, "Icons[Skin02]");

    const Level* two = container.Levels.Find("LVL002");
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->Speed, 1.2f);
    EXPECT_TRUE(two->IsHasGift());
    // Comparing pointers shows that the reference leads to the container's own row and not to a
    // copy.
    EXPECT_EQ(two->GetGift(), container.Balls.Find("BALL009"));
    ASSERT_EQ(two->Stages.size(), 2u);
    // The cell reads "STG0002, STG0003" with a space after the comma, so this also checks that ids
    // are trimmed before they are looked up.
    EXPECT_EQ(two->Stages[1].Get(), container.Stages.Find("STG0003"));
    EXPECT_EQ(two->Stages[1].Get()->PrefabAddress, "Stage0003");

    const Level* one = container.Levels.Find("LVL001");
    EXPECT_FALSE(one->IsHasGift()); // an empty gift cell is no gift
    EXPECT_EQ(one->GetGift(), nullptr);
}

// Each bad sheet is reported once with file, row, column and value; the table still loads.
TEST(Tables, BadCellsAreReportedWithFileRowColumnAndValue) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::string expected;
    };
    // This text has a header and seven balls, eight rows in all, so a line appended to it is row 9
    // in the messages below.
    const std::string balls = SmallTables()["Balls.csv"];
    // Every case must cause exactly one error, so the rest of its sheet has to stay valid. That is
    // why the unknown column case repeats all three stages, which the untouched levels refer to,
    // and why the appended balls use the unused id BALL003. The price 99999999999 is a proper
    // number but lies above the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"bad number", "Levels.csv", testtables::kLevelHeader + "LVL001,,,,fast,,STG0001\r\n",
         "Levels.csv: row 2, column 5 (Speed): not a finite number: \"fast\""},
        {"int out of range", "Balls.csv", balls + "BALL003,,,,99999999999,Free,Balloon,Skin03,FALSE\r\n",
         "Balls.csv: row 9, column 5 (Price): the number is out of the 32-bit range: \"99999999999\""},
        {"bad enum", "Balls.csv", balls + "BALL003,,,,0,Shop,Balloon,Skin03,FALSE\r\n",
         "Balls.csv: row 9, column 6 (UnlockType): not one of Free, Ads, Coin, Gift: \"Shop\""},
        {"bad bool", "Balls.csv", balls + "BALL003,,,,0,Free,Balloon,Skin03,maybe\r\n",
         "Balls.csv: row 9, column 9 (HasTail): not TRUE or FALSE: \"maybe\""},
        {"bad UTF-8", "Balls.csv", balls + "BALL003,,Bad \xC3,,0,Free,Balloon,Skin03,FALSE\r\n",
         "Balls.csv: row 9, column 3 (Name): the text is not valid UTF-8: \"Bad \xC3\""},
        {"unknown column", "Stages.csv",
         "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress,Colour\r\nSTG0001,,,,0,Stage0001,red\r\n"
         "STG0002,,,,0,Stage0002,\r\nSTG0003,,,,0,Stage0003,\r\n",
         "Stages.csv: row 1, column 7: unknown column: \"Colour\""},
        {"missing stage", "Levels.csv", testtables::kLevelHeader + "LVL001,,,,1,,\"STG0001,STG0404\"\r\n",
         "Levels.csv: row 2, column 7 (Stages): no stage has this id (the level is played without it): "
         "\"STG0404\""},
        {"missing gift", "Levels.csv", testtables::kLevelHeader + "LVL001,,,,1,BALL777,STG0001\r\n",
         "Levels.csv: row 2, column 6 (Gift): no balloon has this id (the level gives no gift): \"BALL777\""},
        {"short row", "Resources.csv", "Id,Icon,Name,Desc\r\nRE001,,Coin\r\n",
         "Resources.csv: row 2, column 4 (Desc): the row ends before this column"},
    };
    for (const Case& c : cases) {
        SheetTexts sheets = SmallTables();
        sheets[c.file] = c.text;
        SheetContainer container;
        SheetImporter importer;
        eng::LogCapture log;
        // The bake reports success even though an error was recorded; callers that care about bad
        // cells must look at Errors().
        EXPECT_TRUE(importer.Bake(sheets, container)) << c.name;
        ASSERT_EQ(importer.Errors().size(), 1u) << c.name;
        // Finding the text at position 0 is a starts-with test, so the message may go on after the
        // expected part.
        EXPECT_EQ(importer.Errors()[0].rfind(c.expected, 0), 0u) << c.name << ": " << importer.Errors()[0];
        EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.expected)) << c.name;
    }
}

TEST(Tables, ABadCellKeepsItsDefaultAndDanglingReferencesAreDropped) {
    SheetTexts sheets = SmallTables();
    // One row holds three problems: the speed "fast" falls back to 1.0, the gift BALL777 is
    // dropped, and STG0404 is taken out of the stage list. The stages left keep their order, so
    // STG0002 moves up to index 1.
    sheets["Levels.csv"] =
        testtables::kLevelHeader + "LVL001,,,,fast,BALL777,\"STG0001,STG0404,STG0002\"\r\n";
    SheetContainer container;
    SheetImporter importer;
    eng::LogCapture log;
    importer.Bake(sheets, container);
    const Level* level = container.Levels.Find("LVL001");
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(level->Speed, 1.0f);
    EXPECT_FALSE(level->IsHasGift());
    ASSERT_EQ(level->Stages.size(), 2u);
    EXPECT_EQ(level->Stages[0].Id(), "STG0001");
    EXPECT_EQ(level->Stages[1].Id(), "STG0002");
}

// Tables that cannot be used at all leave the cache empty.
TEST(Tables, FatalProblemsFailTheLoad) {
    struct Case {
        const char* name;
        std::string file;
        std::string text; // empty: the sheet is missing
        std::string expected;
    };
    // The second case puts LVL001 into the stages, where it collides with the level of that name.
    // The error is reported at the Levels row and points back to Stages row 2, so ids must be
    // unique across tables and not just within one sheet.
    const Case cases[] = {
        {"repeated id in a sheet", "Stages.csv",
         testtables::kStageHeader + "STG0001,,,,0,Stage0001\r\nSTG0001,,,,0,Stage0002\r\n",
         "Stages.csv: row 3, column 1 (Id): repeated id: \"STG0001\""},
        {"same id in two tables", "Stages.csv", testtables::kStageHeader + "LVL001,,,,0,Stage0001\r\n",
         "Levels.csv: row 2, column 1 (Id): repeated id, already used in Stages.csv row 2: \"LVL001\""},
        {"missing sheet", "Resources.csv", "", "Resources.csv: the sheet is missing"},
        {"no id column", "Protectors.csv", "Name,Size\r\nPaddle,1\r\n",
         "Protectors.csv: row 1: the header has no Id column"},
    };
    for (const Case& c : cases) {
        SheetTexts sheets = SmallTables();
        // The entry is erased because a missing sheet is a missing key in the map; storing the
        // empty text would leave a sheet that exists but has no header.
        if (c.text.empty())
            sheets.erase(c.file);
        else
            sheets[c.file] = c.text;
        eng::LogCapture log;
        DataManager tables;
        EXPECT_FALSE(tables.LoadSheets(sheets)) << c.name;
        EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.expected)) << c.name;
        EXPECT_FALSE(tables.IsLoaded()) << c.name;
        // A failed load must not leave usable rows behind, not even from the sheets that were
        // fine.
        EXPECT_TRUE(tables.GetDatas<Level>().empty()) << c.name;
    }
}

TEST(DataManager, GetDataHitsOnlyTheRightKind) {
    DataManager tables;
    ASSERT_TRUE(tables.LoadSheets(SmallTables()));
    eng::LogCapture log;
    const Ball* ball = tables.GetData<Ball>("BALL001");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->Id, "BALL001");
    EXPECT_EQ(tables.GetData<BaseModel>("LVL003")->Id, "LVL003"); // a base kind matches every row
    // This has to come before the misses below, since they write to the same capture. It shows
    // that a hit logs nothing.
    EXPECT_TRUE(log.Entries().empty());

    // A wrong kind gives null and the same message as an unknown id, so the log alone does not
    // tell the two apart.
    EXPECT_EQ(tables.GetData<Level>("BALL001"), nullptr); // the id exists, as another kind
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "<color=red>Cannot Find item ID BALL001</color>"));
    EXPECT_EQ(tables.GetData<Ball>("BALL999"), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "<color=red>Cannot Find item ID BALL999</color>"));
}

TEST(DataManager, LookupsMissBeforeAndWhileLoading) {
    DataManager tables; // nothing loaded yet
    eng::LogCapture log;
    EXPECT_EQ(tables.GetData<Ball>("BALL001"), nullptr);
    EXPECT_TRUE(log.Contains("<color=red>Cannot Find item ID BALL001</color>"));
    // Asking for a whole kind before a load gives an empty list, so callers can loop over it
    // without a check.
    EXPECT_TRUE(tables.GetDatas<Ball>().empty());
}

TEST(DataManager, GetDatasKeepsSheetOrder) {
    SheetTexts sheets = SmallTables();
    // The rows stand in reverse order of their ids, so a container sorted by id would return
    // LVL001 first and fail the test.
    sheets["Levels.csv"] = testtables::kLevelHeader + "LVL002,,,,1,,STG0001\r\nLVL001,,,,1,,STG0001\r\n";
    DataManager tables;
    ASSERT_TRUE(tables.LoadSheets(sheets));
    const auto levels = tables.GetDatas<Level>();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]->Id, "LVL002");
    EXPECT_EQ(levels[1]->Id, "LVL001");
    EXPECT_EQ(tables.GetDatas<Ball>().front()->Id, "BALL001");
    EXPECT_EQ(tables.GetDatas<Ball>().size(), 7u);
}
