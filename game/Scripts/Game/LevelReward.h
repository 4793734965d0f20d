#pragma once

#include "engine/core/FieldCodec.h"

/// What entering a level pays: handed to the win popup as its data.
struct LevelReward {
    /// Coins of the reward (multiplied by GameController::coinMultiply for a watched advertisement).
    int coin = 0;
    /// Gift-bar points the reward adds, percent points.
    float gift = 0.0f;
};

/// Written in scenes and prefabs as {"coin": 50, "gift": 20}.
template <> struct eng::FieldCodec<LevelReward> : eng::StructCodec<LevelReward> {};
