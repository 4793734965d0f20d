#pragma once

#include "game/PluginPackages/TabulaImpl/BaseModel.h"
#include "game/PluginPackages/TabulaImpl/UnlockType.h"

#include <cstdint>
#include <string>

namespace TabulaImpl {

class Protector : public BaseModel {
public:
    /// Scale of the protector.
    float Size = 1.0f;
    /// Speed towards the finger, world units per second.
    float MoveSpeed = 0.0f;
    /// Address of the protector's object template.
    std::string PrefabAddress;
    /// Price in coins.
    std::int32_t Price = 0;
    TabulaImpl::UnlockType UnlockType = TabulaImpl::UnlockType::Free;
};

} // namespace TabulaImpl
