#pragma once

#include "engine/core/FastCast.h"
#include "engine/core/Log.h"
#include "game/PluginPackages/TabulaImpl/DataCache.h"
#include "game/PluginPackages/TabulaImpl/SheetContainer.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"
#include "game/Scripts/Global/Singleton.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TabulaImpl {

/// The loaded data tables: one read-only cache from id to row, filled once at start-up.
///
/// Before InitData every lookup misses; while the tables load the cache is empty (lookups miss,
/// GetDatas returns nothing); once baked it holds every row of the five sheets. Rows are handed out
/// as const pointers that stay valid until the tables are loaded again.
class DataManager : public Singleton<DataManager> {
public:
    DataManager();
    ~DataManager();

    /// Loads the packaged asset "SheetContainer", bakes and caches it, then calls onComplete.
    /// Returns at once; the rest runs on the main thread as the load completes. When the tables
    /// cannot be loaded or baked the error is logged, the cache stays empty, onComplete is not called
    /// and onFailed (when given) is called once with what went wrong.
    void InitData(std::function<void()> onComplete = nullptr,
                  std::function<void(const std::string&)> onFailed = nullptr);

    /// Bakes the given sheet texts at once and replaces the cache. Returns false, with every problem
    /// logged and the cache empty, when the tables cannot be used.
    bool LoadSheets(const SheetTexts& sheets);

    /// The row of kind T under id, or null (logged) when there is none or it is of another kind.
    template <typename T> const T* GetData(std::string_view id) const {
        const IDataModel* row = allData ? allData->Find(id) : nullptr;
        if (const T* typed = eng::FastCast<const T>(row))
            return typed;
        eng::Log::Info("<color=red>Cannot Find item ID " + std::string(id) + "</color>");
        return nullptr;
    }

    /// Every row of kind T, in cache order (for one kind: its sheet's row order).
    template <typename T> std::vector<const T*> GetDatas() const {
        std::vector<const T*> rows;
        if (!allData)
            return rows;
        for (const auto& entry : allData->Entries())
            if (const T* typed = eng::FastCast<const T>(entry.second))
                rows.push_back(typed);
        return rows;
    }

    /// True once the tables are baked and cached.
    bool IsLoaded() const { return allData && !allData->Empty(); }

private:
    void BeginLoading();

    std::unique_ptr<SheetContainer> container;
    std::optional<DataCache> allData;
};

} // namespace TabulaImpl
