/*
 * Turns a folder of CSV files into an asset that holds their raw texts, once Register has tied
 * Load to the asset kind. A sheet file that cannot be opened does not fail the load; baking
 * reports it as missing.
 */
#include "game/PluginPackages/TabulaImpl/SheetAsset.h"

#include "engine/assets/AssetSource.h"

#include <filesystem>
#include <memory>

namespace TabulaImpl {

eng::AssetPtr SheetAsset::Load(const eng::AssetSource& source, std::string& error) {
    std::error_code ec;
    if (source.file.empty() || !std::filesystem::is_directory(source.file, ec)) {
        error = "the sheet folder \"" + source.file.string() + "\" does not exist";
        return nullptr;
    }
    auto asset = std::make_shared<SheetAsset>();
    asset->sheets = SheetImporter::ReadFolder(source.file);
    return asset;
}

void SheetAsset::Register() {
    if (!eng::Assets::HasKind(kKind))
        eng::Assets::RegisterKind(kKind, &SheetAsset::Load);
}

} // namespace TabulaImpl
