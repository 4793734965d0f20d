#pragma once

#include "engine/core/FieldCodec.h"

#include <cstdint>
#include <string>
#include <vector>

/// The booster kinds. In a stage's slot, Random means any loaded booster.
enum class Booster : std::int32_t { None = 0, Shield = 1, Freeze = 2, Bomb = 3, Random = 4 };

/// The kind's name as the event log and the tools write it ("Shield").
const char* BoosterName(Booster booster);

template <> struct eng::EnumNames<Booster> {
    static const std::vector<std::pair<Booster, const char*>>* Names() {
        static const std::vector<std::pair<Booster, const char*>> names = {{Booster::None, "None"},
                                                                           {Booster::Shield, "Shield"},
                                                                           {Booster::Freeze, "Freeze"},
                                                                           {Booster::Bomb, "Bomb"},
                                                                           {Booster::Random, "Random"}};
        return &names;
    }
};
