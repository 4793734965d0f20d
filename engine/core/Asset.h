#pragma once

#include <memory>
#include <string>

namespace eng {

/// Base of everything the asset loader hands out (prefabs, scenes, sprite sheets, sprites, materials, sounds,
/// data tables). Assets are shared: a caller that keeps the pointer keeps the asset usable after release.
class Asset {
public:
    virtual ~Asset() = default;
    /// The address it was loaded under ("Stage0001", "UI[btnPlay]").
    std::string address;
    /// A named part of this asset (a sprite of a sheet, for "Sheet[name]"), or null.
    virtual std::shared_ptr<Asset> GetSubAsset(const std::string& /*name*/) const { return nullptr; }
};

using AssetPtr = std::shared_ptr<Asset>;

} // namespace eng
