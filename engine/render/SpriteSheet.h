#pragma once

#include "engine/core/Asset.h"
#include "engine/render/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AssetSource;
struct Shape;
using Json = nlohmann::ordered_json;

/// Named sprites that share one texture. Kind "spritesheet": the file is a sprite description (JSON, see
/// docs/content-formats.md, "Sprites"); the description is read and the sprites placed at load, and every
/// sprite's layers are read and rasterised once, when the sheet's texture is first drawn or read, into the
/// sheet's texture (a bad layer is reported then). "Sheet[name]" addresses one sprite.
class SpriteSheet : public Asset {
public:
    TexturePtr texture;
    /// Sprite names in the order the file gives them.
    std::vector<std::string> names;

    SpritePtr Find(const std::string& name) const;
    std::shared_ptr<Asset> GetSubAsset(const std::string& name) const override { return Find(name); }
    void Add(SpritePtr sprite);

    /// Builds a sheet from a parsed description. Problems with single sprites or layers are logged (naming
    /// `origin`, the sprite and the layer; a layer's when the sheet is first drawn) and those parts skipped;
    /// null with `error` when nothing usable is left of the document.
    static std::shared_ptr<SpriteSheet> FromJson(const Json& description, const std::string& origin,
                                                 std::string& error);
    /// The same from a description's text, as the loader reads a file: the layers' lists are parsed only
    /// when the sheet is first drawn. A text that is not JSON fails with `error` = "origin: where: why".
    static std::shared_ptr<SpriteSheet> FromText(std::string text, const std::string& origin,
                                                 std::string& error);
    /// Kind "spritesheet".
    static AssetPtr Load(const AssetSource& source, std::string& error);
    /// Kind "texture": a PNG file as one sprite covering it (options "pivot", "pixelsPerUnit", "border",
    /// "filter" in the catalogue entry).
    static AssetPtr LoadTexture(const AssetSource& source, std::string& error);

    /// Reads one layer of a description. False with `error` for a bad layer.
    static bool ParseLayer(const Json& layer, Shape& out, std::string& error);

private:
    std::map<std::string, SpritePtr> byName;
};

} // namespace eng
