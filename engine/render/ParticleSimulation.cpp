/*
 * Steps the particles of one effect and keeps its random stream and emission debt, without knowing
 * where particles are born or how they are drawn.
 */
#include "engine/render/ParticleSimulation.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

float ParticleSimulation::NextFloat() {
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    // The top 24 bits fit a float exactly, so the result never rounds up to 1.
    return static_cast<float>((rng * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1ull << 24);
}

Vec2 ParticleSimulation::ConeDirection(const ParticleSettings& settings) {
    float angle = (settings.direction + (NextFloat() - 0.5f) * settings.spread) * Mathf::Deg2Rad;
    return {std::cos(angle), std::sin(angle)};
}

void ParticleSimulation::Advance(float dt, Vec2 gravity) {
    for (auto& p : live) {
        p.age += dt;
        // Velocity changes before position, so gravity already acts within the same step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(live, [](const Particle& p) { return p.age >= p.life; });
}

int ParticleSimulation::TakeDue(float amount) {
    emitDebt += amount;
    int whole = static_cast<int>(emitDebt);
    emitDebt -= static_cast<float>(whole);
    return whole;
}

void ParticleSimulation::Restart() {
    playing = true;
    cycleTime = 0.0f;
    emitDebt = 0.0f;
}

ParticleSimulation::Look ParticleSimulation::LookOf(const ParticleSettings& settings, const Particle& p) {
    float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    return {settings.startSize + (settings.endSize - settings.startSize) * t,
            Color::Lerp(settings.startColor, settings.endColor, t)};
}

} // namespace eng
