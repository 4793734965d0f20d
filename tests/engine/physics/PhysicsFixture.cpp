/*
 * Gives each physics test a fresh engine, a factory for simple bodies, and recorders that turn
 * contact callbacks into strings in one shared list for the test to compare.
 */
#include "PhysicsFixture.h"

namespace physicstest {

using namespace eng;

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

void Recorder::OnCollisionEnter2D(const Collision2D& c) {
    last = c;
    // Logged before onContact runs, so the entry stays even if that hook throws.
    Events().push_back(Label() + ":collision:" + c.collider->gameObject()->name);
    if (onContact)
        onContact(*this);
}

void Recorder::OnTriggerEnter2D(Collider2D* other) {
    Events().push_back(Label() + ":trigger:" + other->gameObject()->name);
    if (onContact)
        onContact(*this);
}

void PhysicsTest::SetUp() {
    Time::Reset();
    Events().clear();
    engine = std::make_unique<Engine>();
    InitPhysics(*engine);
    // Only this test's world floats; the settings keep the file's gravity.
    PhysicsWorld::CurrentIfAny()->SetGravity({0.0f, 0.0f});
}

void PhysicsTest::TearDown() {
    // The engine goes first, so that anything logged during its destruction is cleared too; SetUp
    // can then run again within the same test.
    engine.reset();
    Events().clear();
    Time::Reset();
}

GameObject* PhysicsTest::Make(const std::string& name, Vec2 pos, bool withBody, RigidbodyType2D type,
                              bool circle, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    // Without a body, `type` is ignored.
    if (withBody)
        go->AddComponent<Rigidbody2D>()->SetBodyType(type);
    if (circle)
        go->AddComponent<CircleCollider2D>();
    else
        go->AddComponent<BoxCollider2D>();
    return go;
}

} // namespace physicstest
