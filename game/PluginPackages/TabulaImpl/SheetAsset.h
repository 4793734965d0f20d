#pragma once

#include "engine/assets/Assets.h"
#include "game/PluginPackages/TabulaImpl/SheetImporter.h"

#include <string>

namespace TabulaImpl {

/// The packaged data tables: asset kind "sheets", whose catalogue entry names the folder that holds
/// the five CSV sheets ({"kind": "sheets", "file": "data"}). Loading reads the texts; baking them
/// into rows is the data manager's job.
class SheetAsset : public eng::Asset {
public:
    SheetTexts sheets;

    static constexpr const char* kKind = "sheets";
    static eng::AssetPtr Load(const eng::AssetSource& source, std::string& error);
    /// Registers the kind with the asset loader (once; later calls do nothing).
    static void Register();
};

} // namespace TabulaImpl
