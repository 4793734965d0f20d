#pragma once

#include "game/PluginPackages/TabulaImpl/BaseModel.h"
#include "game/PluginPackages/TabulaImpl/UnlockType.h"

#include <cstdint>
#include <string>

namespace TabulaImpl {

/// A balloon skin.
class Ball : public BaseModel {
public:
    /// Price in coins.
    std::int32_t Price = 0;
    TabulaImpl::UnlockType UnlockType = TabulaImpl::UnlockType::Free;
    /// Address of the balloon's object template.
    std::string PrefabAddress;
    /// Skin of the balloon's skeletal animation.
    std::string SkinName;
    bool HasTail = false;
};

} // namespace TabulaImpl
