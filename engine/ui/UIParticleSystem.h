#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/ParticleSimulation.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

/// Particles drawn by a canvas, in the element's own space (canvas units from its pivot), so an effect sits
/// in the layout like any other graphic and draws in its canvas's order (a popup's burst over its panel).
/// Emission and motion are as the world's particle emitter's; it runs on real time by default, since popup
/// effects play while the game is paused. Its random numbers are its own, seeded from its creation order.
/// Its emission settings (ParticleSettings, in canvas units) default to a one-off burst: no play on awake,
/// no loop, 20 at once and none per second, living 0.6-1 s, 300-600 units per second in every direction,
/// falling at 600 units per second squared, 40 units shrinking to 10, at most 300.
class UIParticleSystem : public Graphic, public ParticleSettings {
public:
    UIParticleSystem();

    /// The picture of each particle; null draws plain squares of the colour.
    SpritePtr sprite;
    /// Simulate on game time instead (stands still while the game is paused).
    bool scaledTime = false;

    void Play();
    /// Stops emitting; with `clear` also removes the particles alive.
    void Stop(bool clear = false);
    void Emit(int count);
    void Simulate(float seconds);
    bool isPlaying() const { return sim.playing; }
    bool IsAlive() const { return sim.playing || sim.count() > 0; }
    int particleCount() const { return sim.count(); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void Populate(UIDrawList& out, const UINode& node) const override;
    bool HitTest(Vec2, const UINode&) const override { return false; }

private:
    ParticleSimulation sim;
};

} // namespace eng
