#pragma once

#include <cstdint>

/// A second record kept beside GameData for later use; nothing stores or reads it yet.
struct AttributesData {
    std::int32_t vitality = 1;
    std::int32_t strength = 1;
    std::int32_t intellect = 1;
    std::int32_t endurance = 1;
};
