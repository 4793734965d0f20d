/*
 * Steps one process-wide 64-bit state and mixes it into each result, so the same seed and the same
 * order of calls give the same numbers.
 */
#include "engine/math/Random.h"

namespace eng {

namespace {
// xoshiro-like splitmix64 stream: small, fast and good enough for gameplay randomness.
std::uint64_t state = 0x9E3779B97F4A7C15ull;
} // namespace

void Random::InitState(std::uint64_t seed) {
    state = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

std::uint64_t Random::NextU64() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::Value() {
    // The top 24 bits fit a float exactly; all ones give exactly 1.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    // Widened to 64 bits because max - min can overflow an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

} // namespace eng
