#include "engine/render/ParticleEmitter.h"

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

std::uint64_t nextSeed = 0x9E3779B97F4A7C15ull;

/// A soft white dot for emitters without a sprite.
const Sprite& DefaultDot() {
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
        s.fill.stops = {
            {0.0f, Color::White()}, {0.5f, Color::White()}, {1.0f, Color::White().WithAlpha(0.0f)}};
        r.Draw(s);
        auto texture = std::make_shared<Texture>(size, size, r.ToARGB());
        return std::make_shared<Sprite>(texture, PixelRect{0, 0, size, size}, Vec2{0.5f, 0.5f}, size);
    }();
    return *dot;
}

} // namespace

ParticleEmitter::ParticleEmitter() : rng(nextSeed) {
    receivesUpdates = true;
    nextSeed += 0x9E3779B97F4A7C15ull;
}

float ParticleEmitter::NextFloat() {
    // xorshift64*: quick, and private to this emitter.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return static_cast<float>((rng * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEmitter::Awake() {
    if (playOnAwake)
        Play();
}

void ParticleEmitter::Play() {
    if (playing)
        return;
    playing = true;
    cycleTime = 0.0f;
    emitDebt = 0.0f;
    if (burst > 0)
        Emit(burst);
}

void ParticleEmitter::Stop(bool clear) {
    playing = false;
    if (clear)
        Clear();
}

void ParticleEmitter::Clear() {
    particles.clear();
}

void ParticleEmitter::Emit(int count) {
    if (count <= 0)
        return;
    const int cap = std::max(0, maxParticles);
    Affine2 world = WorldMatrixOf(transform());
    for (int i = 0; i < count && static_cast<int>(particles.size()) < cap; ++i) {
        Particle p;
        float angle = (direction + (NextFloat() - 0.5f) * spread) * Mathf::Deg2Rad;
        Vec2 dir{std::cos(angle), std::sin(angle)};
        float r = emitRadius * std::sqrt(NextFloat());
        float a = NextFloat() * 2.0f * Mathf::PI;
        Vec2 offset{std::cos(a) * r, std::sin(a) * r};
        p.velocity = dir * Range(speed);
        p.life = std::max(Range(lifetime), 1e-3f);
        p.spin = Range(angularVelocity);
        if (simulationSpace == SimulationSpace::World) {
            p.position = world.Apply({}) + offset;
            p.velocity = world.ApplyVector(dir).Normalized() * p.velocity.Length();
        } else {
            p.position = offset;
        }
        particles.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    for (auto& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    particles.erase(
        std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
        particles.end());
    if (playing) {
        cycleTime += dt;
        float cycle = duration > 1e-3f ? duration : 1e-3f;
        // Emission stops at the end of a cycle that does not loop.
        float emitting = dt;
        if (!loop && cycleTime > cycle)
            emitting = std::max(0.0f, dt - (cycleTime - cycle));
        emitDebt += std::max(rate, 0.0f) * emitting;
        int n = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(n);
        Emit(n);
        if (cycleTime >= cycle) {
            if (loop) {
                cycleTime = std::fmod(cycleTime, cycle);
                if (burst > 0)
                    Emit(burst);
            } else {
                playing = false;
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
    if (particles.empty())
        return Rect::FromMinMax(world.Apply({}), world.Apply({}));
    float grow = std::max(startSize, endSize) * 0.75f;
    Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (const auto& p : particles) {
        Vec2 q = simulationSpace == SimulationSpace::World ? p.position : world.Apply(p.position);
        mn = {std::min(mn.x, q.x), std::min(mn.y, q.y)};
        mx = {std::max(mx.x, q.x), std::max(mx.y, q.y)};
    }
    if (simulationSpace == SimulationSpace::Local)
        grow *= std::max(std::fabs(world.a) + std::fabs(world.c), 1e-3f);
    return Rect::FromMinMax(mn - Vec2{grow, grow}, mx + Vec2{grow, grow});
}

void ParticleEmitter::Render(RenderContext& ctx) {
    if (particles.empty())
        return;
    const Sprite& picture = sprite && sprite->texture ? *sprite : DefaultDot();
    const float aspect =
        picture.rect.h > 0 ? static_cast<float>(picture.rect.w) / static_cast<float>(picture.rect.h) : 1.0f;
    const Color tint = MaterialColor(Material::kTint);
    Affine2 base = simulationSpace == SimulationSpace::World ? ctx.worldToTarget
                                                             : ctx.worldToTarget * WorldMatrixOf(transform());
    const BlendMode blend = additive || (sharedMaterial && sharedMaterial->shader == ShaderKind::Additive)
                                ? BlendMode::Additive
                                : BlendMode::Alpha;
    for (const auto& p : particles) {
        float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        float size = startSize + (endSize - startSize) * t;
        if (size <= 0.0f)
            continue;
        Color c = Color::Lerp(startColor, endColor, t) * tint;
        Affine2 quad = base * Affine2::TRS(p.position, p.rotation, {size * aspect, size}) *
                       Affine2::FromRect({-0.5f, -0.5f, 1.0f, 1.0f});
        ctx.painter.DrawSprite(picture, quad, c, blend);
    }
}

} // namespace eng
