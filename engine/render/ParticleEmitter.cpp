/*
 * Emits, moves and draws the particles of one emitter, leaving the particle list and random stream
 * to its ParticleSimulation. Each Update picks a clock and calls Simulate, which advances the live
 * particles first and then emits those due, so newborns are drawn at age zero. Emit is the one
 * place particles are born, shared by Play, the steady rate and the loop bursts. Positions are
 * stored in world or emitter space according to simulationSpace, and Emit, bounds and Render must
 * agree on which.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Painter.h"
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

const bool registered = RegisterComponent<ParticleEmitter>("ParticleEmitter")
                            .Base("Renderer")
                            .Field("sprite", &ParticleEmitter::sprite)
                            .Field("playOnAwake", &ParticleEmitter::playOnAwake)
                            .Field("loop", &ParticleEmitter::loop)
                            .Field("duration", &ParticleEmitter::duration)
                            .Field("rate", &ParticleEmitter::rate)
                            .Field("burst", &ParticleEmitter::burst)
                            .Field("lifetime", &ParticleEmitter::lifetime)
                            .Field("speed", &ParticleEmitter::speed)
                            .Field("direction", &ParticleEmitter::direction)
                            .Field("spread", &ParticleEmitter::spread)
                            .Field("emitRadius", &ParticleEmitter::emitRadius)
                            .Field("gravity", &ParticleEmitter::gravity)
                            .Field("startSize", &ParticleEmitter::startSize)
                            .Field("endSize", &ParticleEmitter::endSize)
                            .Field("startColor", &ParticleEmitter::startColor)
                            .Field("endColor", &ParticleEmitter::endColor)
                            .Field("angularVelocity", &ParticleEmitter::angularVelocity)
                            .Field("simulationSpace", &ParticleEmitter::simulationSpace)
                            .Field("unscaledTime", &ParticleEmitter::unscaledTime)
                            .Field("additive", &ParticleEmitter::additive)
                            .Field("maxParticles", &ParticleEmitter::maxParticles)
                            .Field("destroyWhenFinished", &ParticleEmitter::destroyWhenFinished)
                            .Done();

// Advances by an odd step per emitter, so seeds differ and none is zero until the counter has run
// through all 64-bit values; a zero state would make the generator return only zeros.
std::uint64_t nextSeed = 0x9E3779B97F4A7C15ull;

/// A soft white dot for emitters without a sprite.
const Sprite& DefaultDot() {
    // Built on first use and then shared by every emitter without a usable sprite; the static
    // pointer keeps the returned reference valid.
    static const SpritePtr dot = [] {
        const int size = 32;
        Rasterizer r(size, size);
        Shape s;
        s.kind = Shape::Kind::Circle;
        s.center = {size * 0.5f, size * 0.5f};
        s.radius = {size * 0.5f - 1.0f, 0.0f};
        s.fill.kind = Paint::Kind::Radial;
        s.fill.start = s.center;
        s.fill.radius = size * 0.5f;
        // Solid out to half the radius, then fading to transparent at the rim, so the dot has no
        // hard edge.
        s.fill.stops = {
            {0.0f, Color::White()}, {0.5f, Color::White()}, {1.0f, Color::White().WithAlpha(0.0f)}};
        r.Draw(s);
        auto texture = std::make_shared<Texture>(size, size, r.ToARGB());
        return std::make_shared<Sprite>(texture, PixelRect{0, 0, size, size}, Vec2{0.5f, 0.5f}, size);
    }();
    return *dot;
}

} // namespace

ParticleEmitter::ParticleEmitter() : sim(nextSeed) {
    receivesUpdates = true;
    nextSeed += 0x9E3779B97F4A7C15ull;
}

void ParticleEmitter::Awake() {
    if (playOnAwake)
        Play();
}

// Calling this while already playing does nothing: the cycle is not restarted and no second burst
// fires.
void ParticleEmitter::Play() {
    if (sim.playing)
        return;
    sim.Restart();
    if (burst > 0)
        Emit(burst);
}

// Without `clear`, living particles keep moving and ageing, because Simulate advances them whether
// or not the emitter is playing.
void ParticleEmitter::Stop(bool clear) {
    sim.playing = false;
    if (clear)
        Clear();
}

void ParticleEmitter::Clear() {
    sim.Clear();
}

// Works on a stopped emitter too. Particles beyond maxParticles are dropped, not saved for later
// frames.
void ParticleEmitter::Emit(int count) {
    if (count <= 0)
        return;
    Affine2 world = WorldMatrixOf(transform());
    for (int i = 0; i < count && sim.HasRoom(maxParticles); ++i) {
        ParticleSimulation::Particle p;
        // The order of the random draws from here to the spin is part of the result: reordering
        // them changes every effect for a given seed.
        Vec2 dir = sim.ConeDirection(*this);
        // The square root spreads births evenly over the disc's area. With radius 1, a draw of
        // 0.25 gives 0.5, the circle that holds a quarter of the area.
        float r = emitRadius * std::sqrt(sim.NextFloat());
        float a = sim.NextFloat() * 2.0f * Mathf::PI;
        Vec2 offset{std::cos(a) * r, std::sin(a) * r};
        p.velocity = dir * sim.Range(speed);
        p.life = std::max(sim.Range(lifetime), 1e-3f);
        p.spin = sim.Range(angularVelocity);
        if (simulationSpace == SimulationSpace::World) {
            p.position = world.Apply({}) + offset;
            // The emitter's rotation turns the cone, but normalizing removes its scale, so speed
            // stays in world units.
            p.velocity = world.ApplyVector(dir).Normalized() * p.velocity.Length();
        } else {
            p.position = offset;
        }
        sim.Add(p);
    }
}

// A step of zero, as when game time is paused, leaves everything untouched, including the destroy
// check.
void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    sim.Advance(dt, gravity);
    if (sim.playing) {
        sim.cycleTime += dt;
        float cycle = duration > 1e-3f ? duration : 1e-3f;
        // Emission stops at the end of a cycle that does not loop.
        float emitting = dt;
        // Counts only the part of the step inside the cycle. With duration 1, a 0.3 s step ending
        // at 1.2 emits for 0.1 s.
        if (!loop && sim.cycleTime > cycle)
            emitting = std::max(0.0f, dt - (sim.cycleTime - cycle));
        Emit(sim.TakeDue(std::max(rate, 0.0f) * emitting));
        if (sim.cycleTime >= cycle) {
            if (loop) {
                // Keeps the overshoot so that loops don't drift: 1.2 in a cycle of 1 carries on
                // from 0.2.
                sim.cycleTime = std::fmod(sim.cycleTime, cycle);
                if (burst > 0)
                    Emit(burst);
            } else {
                sim.playing = false;
            }
        }
    }
    if (destroyWhenFinished && !IsAlive() && gameObject())
        Destroy(gameObject());
}

void ParticleEmitter::Update() {
    Simulate(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

Rect ParticleEmitter::bounds() const {
    Affine2 world = WorldMatrixOf(transform());
    if (sim.count() == 0)
        return Rect::FromMinMax(world.Apply({}), world.Apply({}));
    // Half the diagonal of a square is about 0.71 of its side, so 0.75 covers a square picture at
    // any rotation.
    float grow = std::max(startSize, endSize) * 0.75f;
    Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (const auto& p : sim.particles()) {
        Vec2 q = simulationSpace == SimulationSpace::World ? p.position : world.Apply(p.position);
        mn = {std::min(mn.x, q.x), std::min(mn.y, q.y)};
        mx = {std::max(mx.x, q.x), std::max(mx.y, q.y)};
    }
    // Local particles are drawn through the emitter's matrix, so their margin must scale with it;
    // world sizes already are in world units.
    if (simulationSpace == SimulationSpace::Local)
        grow *= std::max(std::fabs(world.a) + std::fabs(world.c), 1e-3f);
    return Rect::FromMinMax(mn - Vec2{grow, grow}, mx + Vec2{grow, grow});
}

void ParticleEmitter::Render(RenderContext& ctx) {
    if (sim.count() == 0)
        return;
    const Sprite& picture = sprite && sprite->texture ? *sprite : DefaultDot();
    // Size sets the height and the width follows the picture: a 64x32 sprite at size 0.2 is 0.4
    // wide.
    const float aspect =
        picture.rect.h > 0 ? static_cast<float>(picture.rect.w) / static_cast<float>(picture.rect.h) : 1.0f;
    const Color tint = MaterialColor(Material::kTint);
    Affine2 base = simulationSpace == SimulationSpace::World ? ctx.worldToTarget
                                                             : ctx.worldToTarget * WorldMatrixOf(transform());
    const BlendMode blend = additive || (sharedMaterial && sharedMaterial->shader == ShaderKind::Additive)
                                ? BlendMode::Additive
                                : BlendMode::Alpha;
    for (const auto& p : sim.particles()) {
        const auto look = ParticleSimulation::LookOf(*this, p);
        const float size = look.size;
        if (size <= 0.0f)
            continue;
        Color c = look.color * tint;
        // Read right to left: centre the unit square on the origin, so it spins about its middle,
        // then scale, rotate and place it, then map to the target.
        Affine2 quad = base * Affine2::TRS(p.position, p.rotation, {size * aspect, size}) *
                       Affine2::FromRect({-0.5f, -0.5f, 1.0f, 1.0f});
        ctx.painter.DrawSprite(picture, quad, c, blend);
    }
}

} // namespace eng
