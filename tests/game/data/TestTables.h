/*
 * Supplies CSV text for the table and profile tests: one header line per sheet, and a small set of
 * sheets that refer to each other correctly. Tests take a copy from SmallTables and replace or
 * extend single sheets, or load the set into the shared DataManager for code that looks rows up
 * there.
 */
#pragma once

#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"

#include <string>

namespace testtables {

// The headers are separate so that a test can write its own rows under them. Expected messages
// name columns by number, such as column 5 for Price, so changing the order here changes those
// too.
inline const std::string kBallHeader =
    "Id,Icon,Name,Desc,Price,UnlockType,PrefabAddress,SkinName,HasTail\r\n";
inline const std::string kProtectorHeader =
    "Id,Icon,Name,Desc,Size,MoveSpeed,PrefabAddress,Price,UnlockType\r\n";
inline const std::string kStageHeader = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress\r\n";
inline const std::string kLevelHeader = "Id,Icon,Name,Desc,Speed,Gift,Stages\r\n";
inline const std::string kResourceHeader = "Id,Icon,Name,Desc\r\n";

/// A small, valid set of tables: the balloons the code names, one protector, three stages, three
/// levels (LVL002 carries a gift), coins.
inline TabulaImpl::SheetTexts SmallTables() {
    TabulaImpl::SheetTexts t;
    // Tests depend on these rows: the gift order used by the profile starts with BALL009 and
    // BALL005 and ends with BALL020, and appended rows are expected at row 9.
    t["Balls.csv"] = kBallHeader +
                     "BALL001,Icons[Skin01],Red,,0,Free,Balloon,Skin01,FALSE\r\n"
                     "BALL002,Icons[Skin02],\"Blue, with tail\",,200,Coin,Balloon,Skin02,TRUE\r\n"
                     "BALL005,,Gift five,,0,Gift,Balloon,Skin05,FALSE\r\n"
                     "BALL009,,Gift nine,,0,Gift,Balloon,Skin09,FALSE\r\n"
                     "BALL010,,Gift ten,,0,Gift,Balloon,Skin10,FALSE\r\n"
                     "BALL015,,Gift fifteen,,0,Gift,Balloon,Skin15,FALSE\r\n"
                     "BALL020,,Gift twenty,,0,Gift,Balloon,Skin20,TRUE\r\n";
    t["Protectors.csv"] = kProtectorHeader + "PROT001,,Paddle,,1.0,30,Protector,0,Free\r\n";
    t["Stages.csv"] = kStageHeader + "STG0001,,,,0,Stage0001\r\n"
                                     "STG0002,,,,0.05,Stage0002\r\n"
                                     "STG0003,,,,0.1,Stage0003\r\n";
    // A list of stages needs quotes because its comma would otherwise start a new cell.
    t["Levels.csv"] = kLevelHeader + "LVL001,,Level 1,,1.0,,\"STG0001,STG0002\"\r\n"
                                     "LVL002,,Level 2,,1.2,BALL009,\"STG0002, STG0003\"\r\n"
                                     "LVL003,,Level 3,,1.4,,STG0003\r\n";
    // The trailing comma supplies the empty Desc cell; without it the row would be reported as too
    // short.
    t["Resources.csv"] = kResourceHeader + "RE001,SpriteUI[icon_coin],Coin,\r\n";
    return t;
}

/// Loads the small tables into the shared data manager (the profile reads them from there).
inline void LoadSmallTables() {
    // The instance is shared by the whole process, and fixtures call this before each test, so it
    // must be fine to load repeatedly.
    TabulaImpl::DataManager::Instance().LoadSheets(SmallTables());
}

} // namespace testtables
