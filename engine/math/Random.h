#pragma once

#include <cstdint>

namespace eng {

/// The game's one seeded random stream (headless runs set the seed, so a run repeats frame for frame).
class Random {
public:
    static void InitState(std::uint64_t seed);
    /// A float in [min, max] (both inclusive, as game code expects for ranges of floats).
    static float Range(float min, float max);
    /// An int in [min, max) ; returns min when max <= min.
    static int Range(int min, int max);
    /// A float in [0, 1].
    static float Value();
    static std::uint64_t NextU64();
};

} // namespace eng
