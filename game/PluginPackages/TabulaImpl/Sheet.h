#pragma once

#include "game/PluginPackages/TabulaImpl/StringHash.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TabulaImpl {

/// One table of rows of type T, keyed by Id, enumerated in the order of the sheet's rows. Rows keep
/// their addresses for the life of the sheet, so references between rows are plain pointers.
template <typename T> class Sheet {
public:
    /// Appends a row; returns false (and keeps the sheet unchanged) when its id is already present.
    bool Add(std::unique_ptr<T> row, std::size_t sourceRow) {
        if (index.find(row->Id) != index.end())
            return false;
        index.emplace(row->Id, rows.size());
        rows.push_back(std::move(row));
        sourceRows.push_back(sourceRow);
        return true;
    }

    const T* Find(std::string_view id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : rows[it->second].get();
    }

    std::size_t Count() const { return rows.size(); }
    const T& operator[](std::size_t i) const { return *rows[i]; }
    T& At(std::size_t i) { return *rows[i]; }
    /// Spreadsheet row (the header is row 1) that row i came from, for error reports.
    std::size_t SourceRow(std::size_t i) const { return sourceRows[i]; }

private:
    std::vector<std::unique_ptr<T>> rows;
    std::vector<std::size_t> sourceRows;
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> index;
};

} // namespace TabulaImpl
