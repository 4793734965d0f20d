/*
 * Flattens the five sheets into one cache from id to row. The cache stores addresses of rows the
 * sheets own, so it must not be used after the container is gone.
 */
#include "game/PluginPackages/TabulaImpl/SheetContainer.h"

#include <stdexcept>

namespace TabulaImpl {

namespace {

template <typename T> void AddSheet(DataCache& cache, const Sheet<T>& sheet) {
    for (std::size_t i = 0; i < sheet.Count(); ++i) {
        const T& row = sheet[i];
        if (!cache.Add(row.Id, &row))
            throw std::runtime_error("the id \"" + row.Id + "\" is used by two rows");
    }
}

} // namespace

DataCache SheetContainer::CacheData() const {
    DataCache cache;
    AddSheet(cache, Balls);
    AddSheet(cache, Protectors);
    AddSheet(cache, Stages);
    AddSheet(cache, Levels);
    AddSheet(cache, Resources);
    return cache;
}

} // namespace TabulaImpl
