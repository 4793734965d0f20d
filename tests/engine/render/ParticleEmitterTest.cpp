/*
 * Drives a particle emitter through a headless scene and checks its particle count, state, bounds
 * and drawn pixels. Each test takes a stopped emitter from the fixture, sets its fields, starts it
 * with Play or Emit, then moves time on with Step or Simulate. At a rate of 65 one particle
 * appears per frame, so a frame lasts 1/65 s and the expected counts follow from the steps taken.
 */
#include "RenderTestSupport.h"

#include "engine/core/Transform.h"
#include "engine/render/ParticleEmitter.h"

using namespace eng;

namespace {

class ParticleEmitterTest : public rendertest::HeadlessScene {
protected:
    void SetUp() override { Init(90, 160, 1.0f); }

    // The component exists before its fields can be set, so it is stopped here and a test starts
    // it after filling in its own values.
    ParticleEmitter* Make(bool playOnAwake = false) {
        GameObject* go = GameObject::Create("Sparks");
        auto* p = go->AddComponent<ParticleEmitter>();
        p->Stop(true);
        p->playOnAwake = playOnAwake;
        return p;
    }
};

TEST_F(ParticleEmitterTest, BurstRateAndLifetime) {
    ParticleEmitter* p = Make();
    p->rate = 65.0f; // one per headless frame
    p->burst = 10;
    p->lifetime = {0.5f, 0.5f};
    p->duration = 10.0f;
    p->Play();
    EXPECT_EQ(p->particleCount(), 10);
    Step(13); // 0.2 s
    EXPECT_NEAR(p->particleCount(), 23, 1);
    Step(26); // 0.6 s: the burst has died, the stream goes on
    // After 39 frames in all, a 0.5 s life keeps only the last 32.5 frames' worth of the stream:
    // about 33.
    EXPECT_NEAR(p->particleCount(), 33, 1);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    Step(40);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleEmitterTest, OneShotStopsAfterItsDurationAndCanDestroyItself) {
    ParticleEmitter* p = Make();
    p->loop = false;
    p->duration = 0.1f;
    p->rate = 0.0f;
    p->burst = 5;
    p->lifetime = {0.2f, 0.3f};
    p->destroyWhenFinished = true;
    // Taken before Play, because p points into the object that is about to be destroyed;
    // afterwards only the handle may be asked.
    Handle<GameObject> object = p->gameObject();
    p->Play();
    Step(8);
    EXPECT_FALSE(p->isPlaying());
    Step(20);
    EXPECT_FALSE(object) << "destroyed once the last particle died";
}

TEST_F(ParticleEmitterTest, RealTimeEmitterKeepsPlayingWhilePaused) {
    ParticleEmitter* scaled = Make();
    ParticleEmitter* real = Make();
    for (ParticleEmitter* p : {scaled, real}) {
        p->rate = 65.0f;
        p->duration = 10.0f;
        p->lifetime = {5.0f, 5.0f};
        p->Play();
    }
    real->unscaledTime = true;
    Time::SetTimeScale(0.0f);
    Step(20);
    // The time scale is shared by the whole process, so later tests need it back at 1.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_NEAR(real->particleCount(), 20, 1);
}

TEST_F(ParticleEmitterTest, CapGravityAndBounds) {
    ParticleEmitter* p = Make();
    p->maxParticles = 8;
    p->Emit(20);
    EXPECT_EQ(p->particleCount(), 8);
    p->Clear();
    p->transform()->SetPosition({0.2f, 0.3f});
    p->speed = {0.0f, 0.0f};
    p->gravity = {0.0f, -1.0f};
    p->lifetime = {10.0f, 10.0f};
    p->Emit(1);
    // Velocity is updated before position: 0.3 - 1 = -0.7, where exact motion would give 0.3 - 0.5
    // = -0.2.
    p->Simulate(1.0f);
    // v = -1 after one second, y moved by -1 in one step of the simple integrator.
    Rect b = p->bounds();
    EXPECT_NEAR(b.Center().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b.Center().y, -0.7f, 1e-3f);
    Step();
    EXPECT_TRUE(p->isVisible());
}

TEST_F(ParticleEmitterTest, DrawsParticlesOnScreen) {
    ParticleEmitter* p = Make();
    p->speed = {0.0f, 0.0f};
    p->startSize = p->endSize = 0.3f;
    p->startColor = p->endColor = Color::Red();
    p->lifetime = {10.0f, 10.0f};
    p->Emit(1);
    Step();
    EXPECT_TRUE(rendertest::Near(PixelAtWorld({0.0f, 0.0f}), Color::Red(), 10));
}

} // namespace
