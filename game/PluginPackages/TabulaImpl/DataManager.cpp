/*
 * Loads the data tables in two steps: InitData fetches the packaged texts through the asset
 * loader, and LoadSheets bakes them into a SheetContainer and indexes the rows in a DataCache. The
 * cache holds raw pointers into the container, so the two are replaced together. Both entry points
 * start by emptying them, and a failed load leaves them empty, so lookups miss instead of finding
 * rows of an earlier load.
 */
#include "game/PluginPackages/TabulaImpl/DataManager.h"

#include "engine/assets/Assets.h"
#include "game/PluginPackages/TabulaImpl/DataConstant.h"
#include "game/PluginPackages/TabulaImpl/SheetAsset.h"

#include <exception>

namespace TabulaImpl {

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

void DataManager::BeginLoading() {
    // The cache goes first: it points into the container.
    allData.emplace();
    container.reset();
}

void DataManager::InitData(std::function<void()> onComplete,
                           std::function<void(const std::string&)> onFailed) {
    BeginLoading();
    SheetAsset::Register();
    const std::string address(DataConstant::SHEET_CONTAINE_SO_ADDRESS);
    // The table asset is loaded straight through the asset loader and never released: the tables
    // live for the whole run.
    eng::Assets::LoadAsync(address, [this, address, onComplete, onFailed](eng::AssetPtr asset) {
        // The cast gives null for a null asset and for an asset of another type, so one test
        // covers both failures.
        auto sheets = std::dynamic_pointer_cast<SheetAsset>(asset);
        if (!sheets) {
            eng::Log::Error("The data tables could not be loaded: the asset \"" + address +
                            "\" is missing or is not a sheet container; the game has no tables");
            if (onFailed)
                onFailed("the asset \"" + address + "\" is missing or is not a sheet container");
            return;
        }
        if (!LoadSheets(sheets->sheets)) {
            if (onFailed)
                onFailed("the tables cannot be baked (each problem is logged)");
            return;
        }
        if (onComplete)
            onComplete();
    });
}

bool DataManager::LoadSheets(const SheetTexts& sheets) {
    BeginLoading();
    auto baked = std::make_unique<SheetContainer>();
    SheetImporter importer;
    const bool ok = importer.Bake(sheets, *baked);
    if (!ok) {
        eng::Log::Error("The data tables could not be loaded (" + std::to_string(importer.Errors().size()) +
                        " problems, each logged above); the game has no tables");
        return false;
    }
    // CacheData throws on a repeated id. The members are assigned only after it returns, so a
    // throw leaves them empty. Moving the unique_ptr does not move the container, so the cached
    // row pointers stay valid.
    try {
        DataCache cache = baked->CacheData();
        container = std::move(baked);
        allData = std::move(cache);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("The data tables could not be cached: ") + e.what());
        return false;
    }
    return true;
}

} // namespace TabulaImpl
