#pragma once

#include "engine/assets/Assets.h"

#include <map>
#include <string>

namespace eng {

class World;

/// Adds the loaders of the kinds "prefab" (Prefab) and "scene" (SceneAsset), built by the core's prefab
/// loader.
void AddSceneKinds(std::map<std::string, AssetFactory>& kinds);

/// Makes World::LoadScene(name) build the scene asset at the address `name`. Scene assets stay cached once
/// loaded, so a screen opened again is not parsed again.
void InstallSceneLoader(World& world);

} // namespace eng
