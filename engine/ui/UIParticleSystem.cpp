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

UIParticleSystem::UIParticleSystem() : rng(nextSeed) {
    nextSeed = nextSeed * 6364136223846793005ull + 1442695040888963407ull;
    // Particles simulate every frame; a graphic otherwise needs no update.
    receivesUpdates = true;
    raycastTarget = false;
}

float UIParticleSystem::NextFloat() {
    // xorshift64*: small, fast and the same on every machine.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return static_cast<float>((rng * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

void UIParticleSystem::Awake() {
    if (playOnAwake)
        Play();
}

void UIParticleSystem::Play() {
    playing = true;
    cycleTime = 0.0f;
    emitDebt = 0.0f;
    if (burst > 0)
        Emit(burst);
}

void UIParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear)
        particles.clear();
}

void UIParticleSystem::OnDisable() {
    // A closed popup shows no leftover sparks when it opens again.
    Stop(true);
}

void UIParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        Particle p;
        float angle = (direction + (NextFloat() - 0.5f) * spread) * Mathf::Deg2Rad;
        float v = Range(speed);
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
        p.life = std::max(0.01f, Range(lifetime));
        particles.push_back(p);
    }
}

void UIParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.life; });
    if (!playing)
        return;
    cycleTime += dt;
    emitDebt += rate * dt;
    int whole = static_cast<int>(emitDebt);
    emitDebt -= static_cast<float>(whole);
    if (whole > 0)
        Emit(whole);
    if (cycleTime >= duration) {
        if (loop) {
            cycleTime -= duration;
            if (burst > 0)
                Emit(burst);
        } else {
            playing = false;
        }
    }
}

void UIParticleSystem::Update() {
    Simulate(scaledTime ? Time::deltaTime() : Time::unscaledDeltaTime());
}

void UIParticleSystem::Populate(UIDrawList& out, const UINode& node) const {
    for (const Particle& p : particles) {
        float t = Mathf::Clamp01(p.age / p.life);
        float size = startSize + (endSize - startSize) * t;
        if (size <= 0.0f)
            continue;
        UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Quad, node);
        Color c = Color::Lerp(startColor, endColor, t) * color * tint;
        c.a *= Mathf::Clamp01(node.alpha) * Mathf::Clamp01(crossFadeAlpha);
        if (c.a <= 0.0f)
            continue;
        cmd.color = c;
        cmd.texture = sprite;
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
