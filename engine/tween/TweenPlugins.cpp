#include "engine/tween/TweenPlugins.h"

#include "engine/math/Mathf.h"

#include <algorithm>

namespace eng::detail {

float ShakeRandom01() {
    // splitmix64 with a fixed seed: shakes repeat from run to run like everything else in a headless run.
    static std::uint64_t state = 0x2545F4914F6CDD1Dull;
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>((1u << 24) - 1);
}

std::vector<Vec2> MakeShakePoints(const ShakeSettings& s, bool oneDimensional) {
    const int segments =
        std::max(2, static_cast<int>(std::lround(static_cast<float>(s.vibrato) * s.duration)));
    const float randomness = Mathf::Clamp(s.randomness, 0.0f, 180.0f);
    const bool harmonic = s.mode == ShakeRandomness::Harmonic;
    std::vector<Vec2> points(static_cast<std::size_t>(segments) + 1, Vec2{});
    float angle = ShakeRandom01() * 360.0f;
    for (int i = 1; i < segments; ++i) {
        float magnitude = s.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
        float spread = (ShakeRandom01() * 2.0f - 1.0f) * randomness * (harmonic ? 0.25f : 1.0f);
        if (harmonic)
            magnitude *= 0.85f + 0.15f * ShakeRandom01();
        Vec2& p = points[static_cast<std::size_t>(i)];
        if (oneDimensional) {
            // Alternate sides; randomness shortens some swings by up to half.
            float sign = (i % 2) ? 1.0f : -1.0f;
            p.x = sign * s.strength.x * magnitude * (1.0f - 0.5f * std::fabs(spread) / 180.0f);
        } else {
            // Each swing heads roughly back the way the last one came, turned by the random spread.
            angle += 180.0f + spread;
            float rad = angle * Mathf::Deg2Rad;
            p = {std::cos(rad) * s.strength.x * magnitude, std::sin(rad) * s.strength.y * magnitude};
        }
    }
    return points;
}

} // namespace eng::detail
