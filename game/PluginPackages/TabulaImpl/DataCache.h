#pragma once

#include "game/PluginPackages/TabulaImpl/IDataModel.h"
#include "game/PluginPackages/TabulaImpl/StringHash.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TabulaImpl {

/// Map from id to row that remembers the order of addition.
class DataCache {
public:
    /// Adds a row; false when the id is already present.
    bool Add(const std::string& id, const IDataModel* row) {
        if (index.find(id) != index.end())
            return false;
        index.emplace(id, entries.size());
        entries.emplace_back(id, row);
        return true;
    }

    const IDataModel* Find(std::string_view id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : entries[it->second].second;
    }

    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    const std::vector<std::pair<std::string, const IDataModel*>>& Entries() const { return entries; }

private:
    std::vector<std::pair<std::string, const IDataModel*>> entries;
    std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> index;
};

} // namespace TabulaImpl
