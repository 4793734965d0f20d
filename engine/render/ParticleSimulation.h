#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <vector>

namespace eng {

/// The emission settings every particle effect has, whether it draws in the world or in a canvas. Lengths
/// are in the owner's units (world units for the world's emitter, canvas units for a canvas's); each owner
/// sets its own defaults in its constructor.
struct ParticleSettings {
    bool playOnAwake = true;
    bool loop = true;
    /// Seconds one cycle of emission lasts.
    float duration = 1.0f;
    /// Particles per second while playing.
    float rate = 10.0f;
    /// Particles emitted at once at the start of each cycle.
    int burst = 0;
    /// Lifetime range in seconds.
    Vec2 lifetime{1.0f, 1.0f};
    /// Start speed range in units per second.
    Vec2 speed{1.0f, 1.0f};
    /// Direction of the cone's axis in degrees counter-clockwise from +x (90: up).
    float direction = 90.0f;
    /// Full opening of the cone in degrees (360: every direction).
    float spread = 30.0f;
    /// Acceleration in units per second squared.
    Vec2 gravity{0.0f, 0.0f};
    /// Size in units at birth and at death.
    float startSize = 0.2f;
    float endSize = 0.2f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    int maxParticles = 500;
};

/// The particles of one effect and the state of its emission: the live particles, the private random
/// stream they are drawn from, and where the current cycle stands. Its owner decides where particles are
/// born and how a cycle ends; this moves, ages and retires them and blends their size and colour.
class ParticleSimulation {
public:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float life = 1.0f;
        /// Degrees, and degrees per second.
        float rotation = 0.0f;
        float spin = 0.0f;
    };
    /// How a particle looks at its age.
    struct Look {
        float size = 0.0f;
        Color color;
    };

    explicit ParticleSimulation(std::uint64_t seed) : rng(seed) {}

    /// Uniform in [0, 1); xorshift64*, the same on every machine.
    float NextFloat();
    /// Uniform between `range.x` and `range.y`.
    float Range(Vec2 range) { return range.x + (range.y - range.x) * NextFloat(); }
    /// A unit direction drawn inside the settings' cone.
    Vec2 ConeDirection(const ParticleSettings& settings);

    /// Room for one more particle under `maxParticles`.
    bool HasRoom(int maxParticles) const { return static_cast<int>(live.size()) < maxParticles; }
    void Add(const Particle& p) { live.push_back(p); }
    void Clear() { live.clear(); }
    const std::vector<Particle>& particles() const { return live; }
    int count() const { return static_cast<int>(live.size()); }

    /// Ages and moves every particle by `dt` seconds under `gravity`, and drops the ones past their life.
    void Advance(float dt, Vec2 gravity);
    /// Adds `amount` particles owed and returns how many whole ones are due now.
    int TakeDue(float amount);

    /// Starts a cycle from its beginning.
    void Restart();
    bool playing = false;
    /// Seconds into the current cycle.
    float cycleTime = 0.0f;

    /// Size and colour of `p` blended from birth to death.
    static Look LookOf(const ParticleSettings& settings, const Particle& p);

private:
    std::vector<Particle> live;
    float emitDebt = 0.0f;
    std::uint64_t rng;
};

} // namespace eng
