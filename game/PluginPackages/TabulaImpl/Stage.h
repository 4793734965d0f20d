#pragma once

#include "game/PluginPackages/TabulaImpl/BaseModel.h"

#include <string>

namespace TabulaImpl {

/// A stage row: which template a stage uses and how much it speeds the level up. (The stage's scene
/// component is a different class.)
class Stage : public BaseModel {
public:
    /// Added to the level speed from this stage on.
    float SpeedIncrease = 0.0f;
    /// Address of the stage's object template.
    std::string PrefabAddress;
};

} // namespace TabulaImpl
