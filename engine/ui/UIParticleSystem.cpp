/*
 * Runs a particle simulation inside a UI element and turns what is alive into quad commands for
 * its canvas. Each frame Update picks a clock and passes the step to Simulate, which moves the
 * live particles and then emits what is due; Populate reads them without changing anything. The
 * playing flag, cycle time and particles sit in one simulation object that the methods share.
 */
#include "engine/ui/UIParticleSystem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
std::uint64_t nextSeed = 0x9E3779B97F4A7C15ull;
}

UIParticleSystem::UIParticleSystem() : sim(nextSeed) {
    // The initialiser list has already handed the old value to sim, so this prepares the seed of
    // the next instance. Unsigned overflow wraps, which the step relies on.
    nextSeed = nextSeed * 6364136223846793005ull + 1442695040888963407ull;
    // Particles simulate every frame; a graphic otherwise needs no update.
    receivesUpdates = true;
    raycastTarget = false;
    playOnAwake = false;
    loop = false;
    rate = 0.0f;
    burst = 20;
    lifetime = {0.6f, 1.0f};
    speed = {300.0f, 600.0f};
    spread = 360.0f;
    gravity = {0.0f, -600.0f};
    startSize = 40.0f;
    endSize = 10.0f;
    maxParticles = 300;
}

void UIParticleSystem::Awake() {
    if (playOnAwake)
        Play();
}

void UIParticleSystem::Play() {
    sim.Restart();
    if (burst > 0)
        Emit(burst);
}

void UIParticleSystem::Stop(bool clear) {
    // Without clear, the particles alive fly on, since Simulate moves them before it looks at this
    // flag.
    sim.playing = false;
    if (clear)
        sim.Clear();
}

void UIParticleSystem::OnDisable() {
    // A closed popup shows no leftover sparks when it opens again.
    Stop(true);
}

void UIParticleSystem::Emit(int count) {
    // Room is checked before each particle, so a request over the cap is cut short and the rest is
    // dropped, not queued.
    for (int i = 0; i < count && sim.HasRoom(maxParticles); ++i) {
        ParticleSimulation::Particle p;
        Vec2 dir = sim.ConeDirection(*this);
        p.velocity = dir * sim.Range(speed);
        p.life = std::max(0.01f, sim.Range(lifetime));
        sim.Add(p);
    }
}

void UIParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    // Runs even when stopped, so leftover particles finish. Coming before emission, it leaves new
    // particles unmoved until the next step.
    sim.Advance(dt, gravity);
    if (!sim.playing)
        return;
    sim.cycleTime += dt;
    int whole = sim.TakeDue(rate * dt);
    if (whole > 0)
        Emit(whole);
    if (sim.cycleTime >= duration) {
        if (loop) {
            // Keeps the overshoot: a 1 s cycle reaching 1.02 goes on from 0.02. One call wraps
            // once, so 2.5 becomes 1.5 and the next step wraps again.
            sim.cycleTime -= duration;
            if (burst > 0)
                Emit(burst);
        } else {
            sim.playing = false;
        }
    }
}

void UIParticleSystem::Update() {
    Simulate(scaledTime ? Time::deltaTime() : Time::unscaledDeltaTime());
}

void UIParticleSystem::Populate(UIDrawList& out, const UINode& node) const {
    for (const auto& p : sim.particles()) {
        const auto look = ParticleSimulation::LookOf(*this, p);
        const float size = look.size;
        if (size <= 0.0f)
            continue;
        UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Quad, node);
        Color c = look.color * color * tint;
        // Group alpha and cross-fade multiply: 0.5 and 0.5 leave a quarter of the colour's alpha.
        c.a *= Mathf::Clamp01(node.alpha) * Mathf::Clamp01(crossFadeAlpha);
        if (c.a <= 0.0f)
            continue;
        cmd.color = c;
        cmd.texture = sprite;
        // Centres the square on the particle: size 40 at (100, 50) puts the corner at (80, 30).
        cmd.rect = {p.position.x - size * 0.5f, p.position.y - size * 0.5f, size, size};
        out.commands.push_back(std::move(cmd));
    }
}

namespace {
const bool registered = RegisterComponent<UIParticleSystem>("UIParticleSystem")
                            .Base("Graphic")
                            .Field("sprite", &UIParticleSystem::sprite)
                            .Field("playOnAwake", &UIParticleSystem::playOnAwake)
                            .Field("loop", &UIParticleSystem::loop)
                            .Field("duration", &UIParticleSystem::duration)
                            .Field("rate", &UIParticleSystem::rate)
                            .Field("burst", &UIParticleSystem::burst)
                            .Field("lifetime", &UIParticleSystem::lifetime)
                            .Field("speed", &UIParticleSystem::speed)
                            .Field("direction", &UIParticleSystem::direction)
                            .Field("spread", &UIParticleSystem::spread)
                            .Field("gravity", &UIParticleSystem::gravity)
                            .Field("startSize", &UIParticleSystem::startSize)
                            .Field("endSize", &UIParticleSystem::endSize)
                            .Field("startColor", &UIParticleSystem::startColor)
                            .Field("endColor", &UIParticleSystem::endColor)
                            .Field("scaledTime", &UIParticleSystem::scaledTime)
                            .Field("maxParticles", &UIParticleSystem::maxParticles)
                            .Done();
} // namespace

} // namespace eng
