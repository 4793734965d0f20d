/*
 * Registers the reward's two fields by name during static initialisation, so scene and prefab data
 * can fill them.
 */
#include "game/Scripts/Game/LevelReward.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const bool declared = eng::DeclareStruct<LevelReward>()
                          .Field("coin", &LevelReward::coin)
                          .Field("gift", &LevelReward::gift)
                          .Done();
} // namespace
