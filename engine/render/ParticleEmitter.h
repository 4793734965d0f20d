#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <vector>

namespace eng {

/// Where particles live once emitted.
enum class SimulationSpace {
    Local, ///< they move with the emitter
    World  ///< they stay where they were emitted when the emitter moves
};

/// A simple particle system: particles are emitted at a rate and in bursts, fly in a cone with gravity,
/// and blend their size and colour from start to end over their lifetime. It simulates in Update (on game
/// time, or real time with `unscaledTime`) and draws as a renderer. Its random numbers are its own, seeded
/// from its creation order, so a headless run repeats frame for frame without touching the game's stream.
class ParticleEmitter : public Renderer {
public:
    ParticleEmitter();

    /// The picture of each particle; null draws soft round dots.
    SpritePtr sprite;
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
    /// Start speed range in world units per second.
    Vec2 speed{1.0f, 1.0f};
    /// Direction of the cone's axis in degrees counter-clockwise from +x (90: up), in the emitter's space.
    float direction = 90.0f;
    /// Full opening of the cone in degrees (360: every direction).
    float spread = 30.0f;
    /// Particles start anywhere in this radius around the emitter (world units).
    float emitRadius = 0.0f;
    /// Acceleration in world units per second squared.
    Vec2 gravity{0.0f, 0.0f};
    /// Size in world units at birth and at death.
    float startSize = 0.2f;
    float endSize = 0.2f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    /// Spin in degrees per second (a random value in the range per particle).
    Vec2 angularVelocity{0.0f, 0.0f};
    SimulationSpace simulationSpace = SimulationSpace::World;
    /// Simulate on real time (keeps playing while the game is paused).
    bool unscaledTime = false;
    bool additive = false;
    int maxParticles = 500;
    /// Destroy the object once the emitter has stopped and its last particle died.
    bool destroyWhenFinished = false;

    void Play();
    /// Stops emitting; with `clear` also removes the particles alive.
    void Stop(bool clear = false);
    void Clear();
    /// Emits `count` particles now.
    void Emit(int count);
    /// Runs the simulation by `seconds` (tests, warm-up).
    void Simulate(float seconds);
    bool isPlaying() const { return playing; }
    /// Playing, or some particle still alive.
    bool IsAlive() const { return playing || !particles.empty(); }
    int particleCount() const { return static_cast<int>(particles.size()); }

    void Awake() override;
    void Update() override;
    Rect bounds() const override;
    void Render(RenderContext& context) override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float life = 1.0f;
        float rotation = 0.0f;
        float spin = 0.0f;
    };
    float NextFloat();
    float Range(Vec2 range) { return range.x + (range.y - range.x) * NextFloat(); }

    std::vector<Particle> particles;
    bool playing = false;
    float cycleTime = 0.0f;
    float emitDebt = 0.0f;
    std::uint64_t rng;
};

template <> struct EnumNames<SimulationSpace> {
    static const std::vector<std::pair<SimulationSpace, const char*>>* Names() {
        static const std::vector<std::pair<SimulationSpace, const char*>> names = {
            {SimulationSpace::Local, "Local"}, {SimulationSpace::World, "World"}};
        return &names;
    }
};

} // namespace eng
