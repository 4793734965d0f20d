#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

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
/// The emission settings (ParticleSettings, in world units, the cone's direction in the emitter's space)
/// keep their defaults there: looping, 10 per second, 0.2 units, at most 500.
class ParticleEmitter : public Renderer, public ParticleSettings {
public:
    ParticleEmitter();

    /// The picture of each particle; null draws soft round dots.
    SpritePtr sprite;
    /// Particles start anywhere in this radius around the emitter (world units).
    float emitRadius = 0.0f;
    /// Spin in degrees per second (a random value in the range per particle).
    Vec2 angularVelocity{0.0f, 0.0f};
    SimulationSpace simulationSpace = SimulationSpace::World;
    /// Simulate on real time (keeps playing while the game is paused).
    bool unscaledTime = false;
    bool additive = false;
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
    bool isPlaying() const { return sim.playing; }
    /// Playing, or some particle still alive.
    bool IsAlive() const { return sim.playing || sim.count() > 0; }
    int particleCount() const { return sim.count(); }

    void Awake() override;
    void Update() override;
    Rect bounds() const override;
    void Render(RenderContext& context) override;

private:
    ParticleSimulation sim;
};

template <> struct EnumNames<SimulationSpace> {
    static const std::vector<std::pair<SimulationSpace, const char*>>* Names() {
        static const std::vector<std::pair<SimulationSpace, const char*>> names = {
            {SimulationSpace::Local, "Local"}, {SimulationSpace::World, "World"}};
        return &names;
    }
};

} // namespace eng
