#pragma once

#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/PluginPackages/TabulaImpl/DataCache.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/PluginPackages/TabulaImpl/Protector.h"
#include "game/PluginPackages/TabulaImpl/Resource.h"
#include "game/PluginPackages/TabulaImpl/Sheet.h"
#include "game/PluginPackages/TabulaImpl/Stage.h"

namespace TabulaImpl {

using BallSheet = Sheet<Ball>;
using ProtectorSheet = Sheet<Protector>;
using StageSheet = Sheet<Stage>;
using LevelSheet = Sheet<Level>;
using ResourceSheet = Sheet<Resource>;

/// The five baked tables. The importer fills them; nothing changes them afterwards.
class SheetContainer {
public:
    BallSheet Balls;
    ProtectorSheet Protectors;
    StageSheet Stages;
    LevelSheet Levels;
    ResourceSheet Resources;

    /// A new cache of every row: balls, protectors, stages, levels, resources, each in sheet order.
    /// Throws std::runtime_error on an id used twice.
    DataCache CacheData() const;
};

} // namespace TabulaImpl
