#include "PhysicsFixture.h"

#include <cmath>

namespace physicstest {
namespace {

using namespace eng;

Rigidbody2D* KinematicBox(GameObject* go, Vec2 size) {
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    go->AddComponent<BoxCollider2D>()->size = size;
    return rb;
}

// The stage stream: stages parented to each other, each with a kinematic body given the same velocity, an
// obstacle with a kinematic body of its own (standing still) on the top stage, and a collider without a body.
// Over 1,000 frames the stack stays joined and the obstacle rides with its stage; then the lowest stage goes
// (its child moved to the container keeping its world position) and the rest keeps scrolling joined.
TEST_F(PhysicsTest, StackOfStagesWithOneVelocityStaysJoined) {
    GameObject* container = GameObject::Create("gameContainer");
    const Vec2 v{0.0f, -50.0f / 65.0f};
    std::vector<GameObject*> stages;
    std::vector<Rigidbody2D*> bodies;
    Transform* parent = container->transform();
    for (int i = 0; i < 3; ++i) {
        GameObject* s = GameObject::Create("Stage" + std::to_string(i), parent);
        s->transform()->SetLocalPosition(i == 0 ? Vec2{0.0f, 1.0f} : Vec2{0.0f, 10.0f});
        bodies.push_back(KinematicBox(s, {5.4f, 10.0f}));
        bodies.back()->SetVelocity(v);
        stages.push_back(s);
        parent = s->transform();
    }
    GameObject* obstacle = GameObject::Create("Obstacle", stages[2]->transform());
    obstacle->transform()->SetLocalPosition({1.5f, 2.0f});
    auto* obstacleBody = KinematicBox(obstacle, {0.5f, 0.5f});
    GameObject* backdrop = GameObject::Create("Backdrop", stages[1]->transform());
    backdrop->layer = LayerMask::NameToLayer("Background");
    backdrop->AddComponent<BoxCollider2D>()->size = {5.4f, 10.0f};
    EXPECT_EQ(backdrop->GetComponent<Collider2D>()->attachedRigidbody(), bodies[1]);

    const int frames = 1000;
    Frames(frames);
    const float travelled = v.y * static_cast<float>(frames) / 65.0f;
    EXPECT_NEAR(stages[0]->transform()->position().y, 1.0f + travelled, 1e-2f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(stages[i]->transform()->localPosition().y, 10.0f, 1e-3f) << i;
        EXPECT_NEAR(stages[i]->transform()->position().y - stages[i - 1]->transform()->position().y, 10.0f,
                    1e-3f);
        EXPECT_NEAR(bodies[i]->position().y - bodies[i - 1]->position().y, 10.0f, 1e-3f);
    }
    EXPECT_NEAR(obstacle->transform()->localPosition().x, 1.5f, 1e-4f);
    EXPECT_NEAR(obstacle->transform()->localPosition().y, 2.0f, 1e-3f);
    EXPECT_NEAR(obstacleBody->position().y, obstacle->transform()->position().y, 1e-4f);
    // The backdrop's fixture sits on its stage's body: the overlap query finds it where the stage is now.
    EXPECT_EQ(Physics2D::OverlapCircle(stages[1]->transform()->position(), 0.1f,
                                       LayerMask::GetMask({"Background"})),
              backdrop->GetComponent<Collider2D>());

    stages[1]->transform()->SetParent(container->transform(), true);
    DestroyImmediate(stages[0]);
    Frames(frames);
    EXPECT_NEAR(stages[2]->transform()->position().y - stages[1]->transform()->position().y, 10.0f, 1e-3f);
    EXPECT_NEAR(stages[1]->transform()->position().y, 11.0f + 2.0f * travelled, 2e-2f);
    EXPECT_NEAR(obstacle->transform()->localPosition().y, 2.0f, 1e-3f);
}

// Bodies moved by the step below a parent body the step moved too (two siblings on a turning carrier, and a
// child of one of them) are written back against their parents' new poses: every transform ends where its
// body is.
TEST_F(PhysicsTest, BodiesBelowAMovingBodyAreWrittenBackAgainstItsNewPose) {
    GameObject* carrier = Make("Carrier", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
    carrier->GetComponent<Rigidbody2D>()->SetVelocity({1.0f, 0.5f});
    carrier->GetComponent<Rigidbody2D>()->SetAngularVelocity(30.0f);
    std::vector<GameObject*> movers;
    const Vec2 velocities[] = {{0.0f, 1.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        Transform* parent = i < 2 ? carrier->transform() : movers[0]->transform();
        movers.push_back(Make("Mover" + std::to_string(i), {3.0f * static_cast<float>(i) - 3.0f, 2.0f}, true,
                              RigidbodyType2D::Dynamic, true, parent));
        movers.back()->GetComponent<Rigidbody2D>()->SetVelocity(velocities[i]);
    }
    for (int frame = 0; frame < 65; ++frame) {
        Frames(1);
        for (GameObject* m : movers) {
            Vec2 drawn = m->transform()->position();
            Vec2 body = m->GetComponent<Rigidbody2D>()->position();
            ASSERT_NEAR(drawn.x, body.x, 1e-4f) << m->name << " frame " << frame;
            ASSERT_NEAR(drawn.y, body.y, 1e-4f) << m->name << " frame " << frame;
        }
    }
}

// Obstacles standing still on two moving stages, listed alternately: one stage, scaled unevenly, turns below
// a rotated, uniformly scaled container and an unevenly scaled holder; the other, not rotated, sits in a
// scaled holder. Every obstacle's body stays where its transform is drawn, turned as its transform is, every
// frame.
TEST_F(PhysicsTest, RidersOfDifferentStagesFollowTheirOwnStageThroughTurnsAndScales) {
    GameObject* container = GameObject::Create("Container");
    container->transform()->SetLocalRotation(30.0f);
    container->transform()->SetLocalScale({1.5f, 1.5f});
    GameObject* holder = GameObject::Create("Holder", container->transform());
    holder->transform()->SetLocalPosition({1.0f, -2.0f});
    holder->transform()->SetLocalScale({2.0f, 0.5f});
    GameObject* turning = GameObject::Create("Turning", holder->transform());
    turning->transform()->SetLocalScale({1.2f, 0.9f});
    auto* turningBody = turning->AddComponent<Rigidbody2D>();
    turningBody->SetBodyType(RigidbodyType2D::Kinematic);
    turningBody->SetVelocity({0.5f, 1.0f});
    turningBody->SetAngularVelocity(40.0f);
    GameObject* plainHolder = GameObject::Create("PlainHolder");
    plainHolder->transform()->SetLocalScale({1.25f, 0.8f});
    GameObject* plain = GameObject::Create("Plain", plainHolder->transform());
    plain->transform()->SetLocalPosition({-8.0f, 3.0f});
    auto* plainBody = plain->AddComponent<Rigidbody2D>();
    plainBody->SetBodyType(RigidbodyType2D::Kinematic);
    plainBody->SetVelocity({0.0f, -0.75f});
    std::vector<GameObject*> riders;
    for (int i = 0; i < 6; ++i) {
        Transform* stage = i % 2 == 0 ? turning->transform() : plain->transform();
        GameObject* r = GameObject::Create("Rider" + std::to_string(i), stage);
        r->transform()->SetLocalPosition({0.6f * static_cast<float>(i) - 1.5f, 0.4f * static_cast<float>(i)});
        r->transform()->SetLocalRotation(10.0f * static_cast<float>(i));
        r->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        r->AddComponent<CircleCollider2D>()->radius = 0.1f;
        riders.push_back(r);
    }
    for (int frame = 0; frame < 65; ++frame) {
        Frames(1);
        for (GameObject* r : riders) {
            const auto* rb = r->GetComponent<Rigidbody2D>();
            const Vec2 drawn = r->transform()->position();
            ASSERT_NEAR(rb->position().x, drawn.x, 1e-4f) << r->name << " frame " << frame;
            ASSERT_NEAR(rb->position().y, drawn.y, 1e-4f) << r->name << " frame " << frame;
            ASSERT_NEAR(rb->rotation(), r->transform()->rotation(), 1e-3f) << r->name << " frame " << frame;
        }
    }
    // They rode: the turning stage went a good way round, the plain one down.
    EXPECT_GT(turning->transform()->rotation(), 60.0f);
    EXPECT_NEAR(riders[1]->GetComponent<Rigidbody2D>()->position().y, (3.0f + 0.4f) * 0.8f - 0.75f, 1e-3f);
}

// A body whose transform is moved outside physics (by a tween on its parent, a re-parent, a direct set) is
// carried to the new pose before the next step, so it collides where it is drawn.
TEST_F(PhysicsTest, TransformMovedOutsidePhysicsCarriesTheBody) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* mover =
        Make("Mover", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, false, holder->transform());
    mover->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
    mover->AddComponent<Recorder>();
    Make("Target", {5.0f, 0.0f}, false, RigidbodyType2D::Static);
    Frames(1);
    EXPECT_TRUE(Events().empty());

    holder->transform()->SetPosition({4.5f, 0.0f}); // the parent moves, not the body's own transform
    Frames(1);
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->position().x, 4.5f, 1e-5f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Mover:collision:Target"}));

    // A re-parent that keeps the local pose moves it too.
    GameObject* far = GameObject::Create("Far");
    far->transform()->SetPosition({-20.0f, 0.0f});
    mover->transform()->SetParent(far->transform(), false);
    Physics2D::SyncTransforms();
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->position().x, -20.0f, 1e-5f);

    // A move or turn two levels up, the parent's own pose untouched, carries it as well.
    GameObject* grand = GameObject::Create("Grand");
    far->transform()->SetParent(grand->transform(), true);
    Frames(1);
    grand->transform()->SetPosition({3.0f, 0.0f});
    Physics2D::SyncTransforms();
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->position().x, -17.0f, 1e-5f);
    grand->transform()->SetRotation(90.0f);
    Physics2D::SyncTransforms();
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->position().y, -20.0f, 1e-4f);
    EXPECT_NEAR(mover->GetComponent<Rigidbody2D>()->rotation(), 90.0f, 1e-4f);
}

// The protector: a position move reaches its target in the next step, velocity untouched; a move too far
// for one step arrives by teleport; a dynamic body is stopped by what it runs into.
TEST_F(PhysicsTest, MovePositionArrivesInTheNextStep) {
    GameObject* protector = Make("Protector", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    auto* rb = protector->GetComponent<Rigidbody2D>();
    rb->MovePosition({0.5f, -0.25f});
    EXPECT_EQ(protector->transform()->position(), (Vec2{0.0f, 0.0f})); // not before the step
    Frames(1);
    EXPECT_NEAR(protector->transform()->position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(protector->transform()->position().y, -0.25f, 1e-4f);
    EXPECT_EQ(rb->velocity(), (Vec2{0.0f, 0.0f}));
    Frames(1);
    EXPECT_NEAR(protector->transform()->position().x, 0.5f, 1e-4f); // one move, one step

    rb->MovePosition({30.0f, 0.0f});
    Frames(1);
    EXPECT_NEAR(protector->transform()->position().x, 30.0f, 1e-4f);

    GameObject* pusher = Make("Pusher", {-3.0f, 0.0f}, true, RigidbodyType2D::Dynamic);
    Make("Wall", {-1.0f, 0.0f}, false, RigidbodyType2D::Static);
    for (int i = 0; i < 30; ++i) {
        Vec2 p = pusher->transform()->position();
        pusher->GetComponent<Rigidbody2D>()->MovePosition(p + Vec2{0.1f, 0.0f});
        Frames(1);
    }
    EXPECT_LT(pusher->transform()->position().x, -1.9f);
}

// A move asked of a body on an inactive object, before the body exists, arrives in the first step after the
// object is switched on; a move asked twice before one step arrives once, at the last target.
TEST_F(PhysicsTest, MoveAskedBeforeTheBodyExistsArrivesOnceItDoes) {
    GameObject* go = GameObject::Create("Waiting");
    go->SetActive(false);
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    go->AddComponent<CircleCollider2D>();
    rb->MovePosition({2.0f, 1.0f});
    Frames(1);
    go->SetActive(true);
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 1.0f, 1e-4f);

    rb->MovePosition({1.0f, 1.0f});
    rb->MoveRotation(45.0f);
    rb->MovePosition({2.5f, 1.5f});
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(go->transform()->position().y, 1.5f, 1e-4f);
    EXPECT_NEAR(go->transform()->rotation(), 45.0f, 1e-3f);
    Frames(1);
    EXPECT_NEAR(go->transform()->position().x, 2.5f, 1e-4f);
}

// A kinematic body moved every frame to where it already is (a protector the finger holds still) goes to
// sleep like any body at rest; it still stops what runs into it, and its next real move wakes it.
TEST_F(PhysicsTest, KinematicBodyHeldInPlaceSleepsAndStillCollides) {
    GameObject* protector = Make("Protector", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    protector->AddComponent<Recorder>();
    auto* rb = protector->GetComponent<Rigidbody2D>();
    auto hold = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            rb->MovePosition(rb->position());
            Frames(1);
        }
    };
    hold(65);
    EXPECT_FALSE(rb->IsAwake());

    GameObject* ball = Make("Ball", {-3.0f, 0.0f}, true, RigidbodyType2D::Dynamic, true);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({4.0f, 0.0f});
    hold(65);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Protector:collision:Ball"}));
    EXPECT_LT(ball->transform()->position().x, -0.9f);
    EXPECT_EQ(rb->position(), (Vec2{0.0f, 0.0f}));

    rb->MovePosition({0.5f, 0.0f});
    Frames(1);
    EXPECT_TRUE(rb->IsAwake());
    EXPECT_NEAR(protector->transform()->position().x, 0.5f, 1e-4f);
}

// Force: the velocity grows by force / mass x step in the next step. Impulse: by impulse / mass at once.
// Kinematic bodies take neither.
TEST_F(PhysicsTest, ForceAndImpulseChangeVelocityByMass) {
    GameObject* shot = Make("Projectile", {0.0f, 0.0f}, true, RigidbodyType2D::Dynamic, true);
    auto* rb = shot->GetComponent<Rigidbody2D>();
    rb->SetMass(2.0f);
    rb->AddForce({13.0f, 0.0f});
    EXPECT_EQ(rb->velocity().x, 0.0f);
    Frames(1);
    EXPECT_NEAR(rb->velocity().x, 13.0f / 2.0f / 65.0f, 1e-5f);
    rb->AddForce({4.0f, 0.0f}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->velocity().x, 0.1f + 2.0f, 1e-5f);

    GameObject* k = Make("Kinematic", {5.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
    k->GetComponent<Rigidbody2D>()->AddForce({100.0f, 0.0f}, ForceMode2D::Impulse);
    EXPECT_EQ(k->GetComponent<Rigidbody2D>()->velocity(), (Vec2{0.0f, 0.0f}));
}

// The passive obstacle: kinematic while it waits, dynamic once hit, falling under gravity from then on.
// A type written straight into the field is honoured too.
TEST_F(PhysicsTest, BodyTypeSwitchesAtRunTime) {
    Physics2D::SetGravity({0.0f, -9.81f});
    GameObject* obst = Make("Passive", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
    auto* rb = obst->GetComponent<Rigidbody2D>();
    Frames(10);
    EXPECT_EQ(obst->transform()->position().y, 0.0f);
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->SetVelocity({0.0f, -1.0f});
    Frames(10);
    EXPECT_LT(obst->transform()->position().y, -0.2f);

    rb->bodyType = RigidbodyType2D::Static;
    Frames(1);
    float y = obst->transform()->position().y;
    Frames(10);
    EXPECT_EQ(obst->transform()->position().y, y);
}

// Time scale 0 (the pause): no step, no contacts; a force waits for the first step after the pause.
TEST_F(PhysicsTest, NoStepAtTimeScaleZero) {
    Physics2D::SetGravity({0.0f, -9.81f});
    GameObject* ball = Make("Ball", {0.0f, 1.5f}, true, RigidbodyType2D::Dynamic, true);
    ball->AddComponent<Recorder>();
    Make("Floor", {0.0f, 0.0f}, false, RigidbodyType2D::Static);
    Time::SetTimeScale(0.0f);
    Frames(100);
    EXPECT_EQ(ball->transform()->position().y, 1.5f);
    EXPECT_EQ(ball->GetComponent<Rigidbody2D>()->velocity(), (Vec2{0.0f, 0.0f}));
    EXPECT_TRUE(Events().empty());
    Time::SetTimeScale(1.0f);
    Frames(30);
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.02f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Ball:collision:Floor"}));
}

// The protector's view is scaled by its set-up: the collider on it grows with it.
TEST_F(PhysicsTest, ScalingAColliderObjectRebuildsItsShape) {
    GameObject* protector = GameObject::Create("Protector");
    protector->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject* view = GameObject::Create("View", protector->transform());
    auto* circle = view->AddComponent<CircleCollider2D>();
    EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 0.0f}, 0.0f), nullptr);
    view->transform()->SetLocalScale({2.0f, 1.0f}); // circles take the larger scale
    EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 0.0f}, 0.0f), circle);
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.9f}, 0.0f), circle);
    protector->transform()->SetLocalScale({0.5f, 0.5f}); // the body's own scale counts as well
    EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 0.0f}, 0.0f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0.45f, 0.0f}, 0.0f), circle);
}

// Bodies and colliders follow the lifecycle: an inactive object has none in the world, a collider whose
// body goes away stands on its own, a body added above existing colliders takes them.
TEST_F(PhysicsTest, CollidersFollowTheirBodiesThroughTheLifecycle) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    auto* box = child->AddComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_TRUE(box->HasShapes());

    auto* rb = root->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);

    root->SetActive(false);
    EXPECT_FALSE(box->HasShapes());
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), nullptr);
    root->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), box);

    rb->SetEnabled(false); // the body leaves the simulation, its colliders with it
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), nullptr);
    rb->SetEnabled(true);
    rb->SetSimulated(false);
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), nullptr);
    rb->SetSimulated(true);

    DestroyImmediate(rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), box);
}

// Game arithmetic can produce NaN; none of it may reach Box2D, whose trees and islands it would poison.
TEST_F(PhysicsTest, NonFiniteInputIsRefusedAndTheWorldGoesOn) {
    LogCapture capture;
    const float nan = std::nanf("");
    GameObject* crate = Make("Crate", {0.0f, 0.0f}, true, RigidbodyType2D::Dynamic);
    auto* rb = crate->GetComponent<Rigidbody2D>();
    rb->SetVelocity({nan, 1.0f});
    rb->AddForce({nan, 0.0f});
    rb->MovePosition({0.0f, nan});
    Frames(1);
    EXPECT_EQ(rb->velocity(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(rb->position(), (Vec2{0.0f, 0.0f}));

    crate->transform()->SetPosition({nan, 0.0f});
    Frames(2);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error,
                                 "Rigidbody2D on 'Crate': its transform is not at a finite position"));
    EXPECT_EQ(rb->position(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(Physics2D::OverlapCircle({0.0f, 0.0f}, 0.1f), crate->GetComponent<Collider2D>());

    crate->transform()->SetPosition({3.0f, 0.0f});
    Frames(1);
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-5f);
}

} // namespace
} // namespace physicstest
