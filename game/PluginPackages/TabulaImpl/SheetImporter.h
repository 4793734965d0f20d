#pragma once

#include "game/PluginPackages/TabulaImpl/SheetContainer.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TabulaImpl {

/// The texts of the five sheets, by file name ("Balls.csv", "Protectors.csv", "Stages.csv",
/// "Levels.csv", "Resources.csv").
using SheetTexts = std::map<std::string, std::string>;

/// Bakes CSV sheets into typed rows.
///
/// Each sheet is one CSV file with one header row of column names (the row's fields: Id, Icon, Name,
/// Desc, then the kind's own columns, in any order). A bad cell, an unknown or missing column, a
/// reference to a row that does not exist, or a malformed line is reported as one error line with
/// file, row, column and value; the cell then keeps its column's default (a dangling reference is
/// cleared) and baking goes on. A missing sheet, a sheet without an Id column, or an id used twice
/// (within a sheet or across sheets) makes the bake fail.
class SheetImporter {
public:
    /// File names of the sheets, in the container's order.
    static const std::vector<std::string>& SheetFileNames();

    /// Reads the five sheet files from a folder; a missing file is left out (Bake reports it).
    static SheetTexts ReadFolder(const std::filesystem::path& folder);

    /// Bakes the sheets into `container` (which must be empty). Returns false when the tables cannot
    /// be used at all (see above); every problem has been logged either way.
    bool Bake(const SheetTexts& sheets, SheetContainer& container);

    /// Every problem of the last Bake, one line each, as logged.
    const std::vector<std::string>& Errors() const { return errors; }

private:
    template <typename T>
    bool BakeSheet(const SheetTexts& sheets, const std::string& fileName, Sheet<T>& sheet);
    void ResolveReferences(SheetContainer& container);
    bool CheckIdsAcrossSheets(const SheetContainer& container);
    void Report(std::string line);

    std::vector<std::string> errors;
    // Where each baked column sits, for reference errors found after all sheets are read.
    std::map<std::string, std::map<std::string, std::size_t>> columnIndex;
};

} // namespace TabulaImpl
