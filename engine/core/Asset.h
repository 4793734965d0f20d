#pragma once

#include <functional>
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

/// How content files reach other assets by address (asset fields of components, nested prefabs). The core
/// cannot see the asset module, so that module installs its synchronous load here at start-up. The resolver
/// may be called while another asset is loading (a prefab that nests a prefab), so it must be re-entrant.
using AssetResolver = std::function<AssetPtr(const std::string& address, std::string& error)>;
void SetAssetResolver(AssetResolver resolver);
/// The asset at `address`, or null with `error` set ("no asset loader is installed" until one is).
AssetPtr ResolveAsset(const std::string& address, std::string& error);

} // namespace eng
