/*
 * Builds a JsonAsset by reading the entry's file through ReadWholeFile and parsing the text,
 * returning null with a reason when either step fails.
 */
#include "engine/assets/JsonAsset.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/TextAsset.h"

namespace eng {

AssetPtr JsonAsset::Load(const AssetSource& source, std::string& error) {
    if (source.file.empty())
        return error = "the entry names no \"file\"", nullptr;
    std::string text;
    if (!ReadWholeFile(source.file, text, error))
        return nullptr;
    auto asset = std::make_shared<JsonAsset>();
    try {
        // An empty file also throws here, since empty text is not JSON.
        asset->data = Json::parse(text);
    } catch (const Json::exception& e) {
        error = source.file.filename().string() + " is not valid JSON: " + e.what();
        return nullptr;
    }
    return asset;
}

} // namespace eng
