#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <vector>

namespace eng {

/// Particles drawn by a canvas, in the element's own space (canvas units from its pivot), so an effect sits
/// in the layout like any other graphic and draws in its canvas's order (a popup's burst over its panel).
/// Emission and motion are as the world's particle emitter's; it runs on real time by default, since popup
/// effects play while the game is paused. Its random numbers are its own, seeded from its creation order.
class UIParticleSystem : public Graphic {
public:
    UIParticleSystem();

    /// The picture of each particle; null draws plain squares of the colour.
    SpritePtr sprite;
    bool playOnAwake = false;
    bool loop = false;
    /// Seconds one cycle of emission lasts.
    float duration = 1.0f;
    /// Particles per second while playing.
    float rate = 0.0f;
    /// Particles emitted at once at the start of each cycle.
    int burst = 20;
    /// Lifetime range in seconds.
    Vec2 lifetime{0.6f, 1.0f};
    /// Start speed range in canvas units per second.
    Vec2 speed{300.0f, 600.0f};
    /// Direction of the cone's axis in degrees counter-clockwise from +x (90: up).
    float direction = 90.0f;
    /// Full opening of the cone in degrees (360: every direction).
    float spread = 360.0f;
    /// Canvas units per second squared.
    Vec2 gravity{0.0f, -600.0f};
    /// Size in canvas units at birth and at death.
    float startSize = 40.0f;
    float endSize = 10.0f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.0f);
    /// Simulate on game time instead (stands still while the game is paused).
    bool scaledTime = false;
    int maxParticles = 300;

    void Play();
    /// Stops emitting; with `clear` also removes the particles alive.
    void Stop(bool clear = false);
    void Emit(int count);
    void Simulate(float seconds);
    bool isPlaying() const { return playing; }
    bool IsAlive() const { return playing || !particles.empty(); }
    int particleCount() const { return static_cast<int>(particles.size()); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void Populate(UIDrawList& out, const UINode& node) const override;
    bool HitTest(Vec2, const UINode&) const override { return false; }

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float life = 1.0f;
    };
    float NextFloat();
    float Range(Vec2 r) { return r.x + (r.y - r.x) * NextFloat(); }

    std::vector<Particle> particles;
    bool playing = false;
    float cycleTime = 0.0f;
    float emitDebt = 0.0f;
    std::uint64_t rng;
};

} // namespace eng
