/*
 * Connects prefabs and scenes to the asset system, with two file-based factories and a world hook
 * that loads a scene by address and builds it into the given Scene.
 */
#include "engine/assets/SceneKinds.h"

#include "engine/assets/AssetSource.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneAsset.h"
#include "engine/core/World.h"

namespace eng {

void AddSceneKinds(std::map<std::string, AssetFactory>& kinds) {
    kinds["prefab"] = [](const AssetSource& source, std::string& error) -> AssetPtr {
        if (source.file.empty())
            return error = "the entry names no \"file\"", nullptr;
        return Prefab::FromFile(source.file, source.address, error);
    };
    kinds["scene"] = [](const AssetSource& source, std::string& error) -> AssetPtr {
        if (source.file.empty())
            return error = "the entry names no \"file\"", nullptr;
        return SceneAsset::FromFile(source.file, source.address, error);
    };
}

void InstallSceneLoader(World& world) {
    world.SetSceneLoader([](Scene& into, const std::string& name) {
        // Each successful load adds a hold that is not given back here, which keeps the scene
        // cached.
        auto scene = Assets::LoadSync<SceneAsset>(name);
        return scene && scene->LoadInto(into);
    });
}

} // namespace eng
