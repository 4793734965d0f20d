// One physics frame of a game-like world, through our engine layer and through raw Box2D calls.
//
// The world: five stages (kinematic bodies scrolling up and down, as the stage stream moves them), each with
// a backdrop on the "Background" layer, two walls and two ledges fixed to the stage body, two stacks of five
// dynamic crates standing on the ledges (50 dynamic bodies in all), 48 or 49 obstacles with kinematic bodies
// of their own riding on the stage, and one balloon with full kinematic contacts: 300 bodies.
//
// The raw Box2D world holds the same bodies and fixtures. It carries its riders in one of two ways:
//   - Teleport: after each step every rider is set to its stage's pose plus its offset, the same Box2D calls
//   our
//     layer makes for a body that rides with its parent. Ours / this is what our layer costs on top of Box2D.
//   - Velocity: every rider is given its stage's velocity, as a hand-written Box2D game might do it; all 250
//     non-dynamic bodies then stay awake and are integrated every step.
// The ratio benchmarks step our world and one raw world alternately in one loop and report ours / raw.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace eng;

constexpr int kStages = 5;
constexpr int kStacksPerStage = 2;
constexpr int kCratesPerStack = 5;
constexpr int kTotalBodies = 300;
constexpr float kDt = 1.0f / 65.0f;
constexpr float kStageHeight = 10.0f;
constexpr float kStageWidth = 5.4f;
constexpr int kFlipFrames = 130;

int RidersOfStage(int stage) {
    int nonRiders = kStages + kStages * kStacksPerStage * kCratesPerStack + 1; // stages, crates, balloon
    int riders = kTotalBodies - nonRiders;
    return riders / kStages + (stage < riders % kStages ? 1 : 0);
}

Vec2 RiderPos(int i) {
    // A grid over the upper part of the stage, clear of the stacks.
    int col = i % 7, row = i / 7;
    return {-2.4f + 0.8f * static_cast<float>(col), 0.5f + 0.6f * static_cast<float>(row)};
}

float StageSpeed(long long frame) {
    return ((frame / kFlipFrames) % 2 == 0 ? -1.0f : 1.0f) * 50.0f / 65.0f;
}

// --- Our engine layer
// ---------------------------------------------------------------------------------------

struct OurWorld {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    std::vector<Rigidbody2D*> stages;
    long long frame = 0;

    OurWorld() {
        Time::Reset();
        engine = std::make_unique<Engine>();
        InitPhysics(*engine);
        world = PhysicsWorld::CurrentIfAny();
        int background = LayerMask::NameToLayer("Background");
        GameObject* container = GameObject::Create("gameContainer");
        Transform* parent = container->transform();
        for (int s = 0; s < kStages; ++s) {
            GameObject* stage = GameObject::Create("Stage", parent);
            stage->transform()->SetLocalPosition({0.0f, s == 0 ? 0.0f : kStageHeight});
            auto* rb = stage->AddComponent<Rigidbody2D>();
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            stages.push_back(rb);
            GameObject* backdrop = GameObject::Create("Backdrop", stage->transform());
            backdrop->layer = background;
            backdrop->AddComponent<BoxCollider2D>()->size = {kStageWidth, kStageHeight};
            for (float side : {-1.0f, 1.0f}) {
                GameObject* wall = GameObject::Create("Wall", stage->transform());
                wall->transform()->SetLocalPosition({side * (kStageWidth * 0.5f + 0.25f), 0.0f});
                wall->AddComponent<BoxCollider2D>()->size = {0.5f, kStageHeight};
            }
            for (int k = 0; k < kStacksPerStage; ++k) {
                float x = -1.5f + 3.0f * static_cast<float>(k);
                GameObject* ledge = GameObject::Create("Ledge", stage->transform());
                ledge->transform()->SetLocalPosition({x, -4.0f});
                ledge->AddComponent<BoxCollider2D>()->size = {1.6f, 0.3f};
                for (int c = 0; c < kCratesPerStack; ++c) {
                    GameObject* crate = GameObject::Create("Crate", stage->transform());
                    crate->transform()->SetLocalPosition({x, -3.6f + 0.5f * static_cast<float>(c)});
                    crate->AddComponent<Rigidbody2D>();
                    crate->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
                }
            }
            for (int i = 0; i < RidersOfStage(s); ++i) {
                GameObject* rider = GameObject::Create("Obstacle", stage->transform());
                rider->transform()->SetLocalPosition(RiderPos(i));
                rider->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
                rider->AddComponent<CircleCollider2D>()->radius = 0.2f;
            }
            parent = stage->transform();
        }
        GameObject* balloon = GameObject::Create("Balloon", container->transform());
        balloon->transform()->SetPosition({0.0f, 2.0f});
        auto* rb = balloon->AddComponent<Rigidbody2D>();
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->useFullKinematicContacts = true;
        balloon->AddComponent<CircleCollider2D>()->radius = 0.4f;
    }

    void Frame() {
        Vec2 v{0.0f, StageSpeed(frame++)};
        for (Rigidbody2D* rb : stages)
            rb->SetVelocity(v);
        world->Step(kDt);
    }
};

// --- The same world in raw Box2D
// ----------------------------------------------------------------------------

enum class Carry { Teleport, Velocity };

struct RawWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    Carry carry;
    std::vector<b2Body*> stages;
    struct Rider {
        b2Body* body;
        b2Body* stage;
        b2Vec2 offset;
    };
    std::vector<Rider> riders;
    long long frame = 0;

    b2Body* Body(b2BodyType type, b2Vec2 p) {
        b2BodyDef def;
        def.type = type;
        def.position = p;
        return world.CreateBody(&def);
    }
    static void Box(b2Body* b, float w, float h, b2Vec2 centre, float density) {
        b2PolygonShape shape;
        shape.SetAsBox(w * 0.5f, h * 0.5f, centre, 0.0f);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = density;
        fd.friction = 0.4f;
        b->CreateFixture(&fd);
    }

    explicit RawWorld(Carry how) : carry(how) {
        for (int s = 0; s < kStages; ++s) {
            float y = kStageHeight * static_cast<float>(s);
            b2Body* stage = Body(b2_kinematicBody, {0.0f, y});
            stages.push_back(stage);
            b2PolygonShape backdrop;
            backdrop.SetAsBox(kStageWidth * 0.5f, kStageHeight * 0.5f);
            b2FixtureDef fd;
            fd.shape = &backdrop;
            fd.filter.maskBits = 0; // collides with nothing, like the "Background" layer
            stage->CreateFixture(&fd);
            for (float side : {-1.0f, 1.0f})
                Box(stage, 0.5f, kStageHeight, {side * (kStageWidth * 0.5f + 0.25f), 0.0f}, 1.0f);
            for (int k = 0; k < kStacksPerStage; ++k) {
                float x = -1.5f + 3.0f * static_cast<float>(k);
                Box(stage, 1.6f, 0.3f, {x, -4.0f}, 1.0f);
                for (int c = 0; c < kCratesPerStack; ++c) {
                    b2Body* crate = Body(b2_dynamicBody, {x, y - 3.6f + 0.5f * static_cast<float>(c)});
                    Box(crate, 0.5f, 0.5f, {0.0f, 0.0f}, 4.0f); // 1 kg, as our default mass
                }
            }
            for (int i = 0; i < RidersOfStage(s); ++i) {
                Vec2 p = RiderPos(i);
                b2Body* rider = Body(b2_kinematicBody, {p.x, y + p.y});
                b2CircleShape circle;
                circle.m_radius = 0.2f;
                rider->CreateFixture(&circle, 0.0f);
                riders.push_back({rider, stage, {p.x, p.y}});
            }
        }
        b2Body* balloon = Body(b2_kinematicBody, {0.0f, 2.0f});
        b2CircleShape circle;
        circle.m_radius = 0.4f;
        balloon->CreateFixture(&circle, 0.0f);
    }

    void Frame() {
        b2Vec2 v(0.0f, StageSpeed(frame++));
        for (b2Body* b : stages)
            b->SetLinearVelocity(v);
        if (carry == Carry::Velocity)
            for (Rider& r : riders)
                r.body->SetLinearVelocity(v);
        world.Step(kDt, 8, 3);
        if (carry == Carry::Teleport)
            for (Rider& r : riders)
                r.body->SetTransform(r.stage->GetPosition() + r.offset, 0.0f);
    }
};

int TouchingContacts(b2World& w) {
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext())
        n += c->IsTouching() ? 1 : 0;
    return n;
}

int AwakeBodies(b2World& w) {
    int n = 0;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        n += b->IsAwake() && b->GetType() != b2_staticBody;
    return n;
}

void Warm(OurWorld& ours, RawWorld& raw) {
    for (int i = 0; i < 2 * kFlipFrames; ++i) {
        ours.Frame();
        raw.Frame();
    }
}

void BM_PhysicsFrameOurs(benchmark::State& state) {
    OurWorld ours;
    RawWorld raw(Carry::Teleport);
    Warm(ours, raw);
    for (auto _ : state)
        ours.Frame();
    state.counters["bodies"] = static_cast<double>(ours.world->BodyCount());
}
BENCHMARK(BM_PhysicsFrameOurs)->Unit(benchmark::kMicrosecond);

void BM_PhysicsFrameRawBox2D(benchmark::State& state) {
    OurWorld ours;
    RawWorld raw(state.range(0) == 0 ? Carry::Teleport : Carry::Velocity);
    Warm(ours, raw);
    for (auto _ : state)
        raw.Frame();
    state.SetLabel(state.range(0) == 0 ? "riders teleported" : "riders by velocity");
    state.counters["bodies"] = static_cast<double>(raw.world.GetBodyCount());
}
BENCHMARK(BM_PhysicsFrameRawBox2D)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ours and one raw world in one loop, frame for frame, so load on the machine hits both alike.
void BM_PhysicsFrameRatio(benchmark::State& state) {
    OurWorld ours;
    RawWorld raw(state.range(0) == 0 ? Carry::Teleport : Carry::Velocity);
    Warm(ours, raw);
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.Frame();
        auto t1 = Clock::now();
        raw.Frame();
        auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "raw riders teleported" : "raw riders by velocity");
    state.counters["ours_us"] = oursSeconds / n * 1e6;
    state.counters["raw_us"] = rawSeconds / n * 1e6;
    state.counters["ratio"] = rawSeconds > 0.0 ? oursSeconds / rawSeconds : 0.0;
    // The two worlds must do the same work: the same touching contacts and, when carried alike, the same
    // bodies awake.
    state.counters["contacts_ours"] = TouchingContacts(ours.world->box2d());
    state.counters["contacts_raw"] = TouchingContacts(raw.world);
    state.counters["awake_ours"] = AwakeBodies(ours.world->box2d());
    state.counters["awake_raw"] = AwakeBodies(raw.world);
}
BENCHMARK(BM_PhysicsFrameRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
