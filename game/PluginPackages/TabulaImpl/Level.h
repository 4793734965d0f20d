#pragma once

#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/PluginPackages/TabulaImpl/BaseModel.h"
#include "game/PluginPackages/TabulaImpl/Reference.h"
#include "game/PluginPackages/TabulaImpl/Stage.h"

#include <vector>

namespace TabulaImpl {

class Level : public BaseModel {
public:
    /// Base scroll speed of the level.
    float Speed = 1.0f;
    /// The balloon this level gives; an empty cell means no gift.
    Reference<Ball> Gift;
    /// The level's stages, in play order. Every entry resolves to a row.
    std::vector<Reference<Stage>> Stages;

    bool IsHasGift() const { return Gift.HasId(); }
    /// The gift balloon row, or null when the level gives none.
    const Ball* GetGift() const { return Gift.Get(); }
};

} // namespace TabulaImpl
