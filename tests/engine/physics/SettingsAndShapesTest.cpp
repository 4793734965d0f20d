/*
 * Checks how settings JSON turns into layers, collision matrix and gravity, and how collider and
 * body fields turn into Box2D shapes and state. The settings tests load or apply a configuration
 * and read it back through Physics2D and LayerMask, with LogCapture holding the messages. The
 * shape tests write component fields directly, call SyncTransforms and probe the result with
 * zero-radius overlap queries. The last test goes beneath the engine's interface and reads the
 * Box2D body and fixture after a frame. Settings, world and event list are reached through static
 * calls or the fixture, so the order of statements within a test matters.
 */
#include "PhysicsFixture.h"

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

namespace physicstest {
namespace {

using namespace eng;
using Json = nlohmann::ordered_json;

// The settings file of the repository: the layer table, the "Background" row of the matrix, gravity.
TEST_F(PhysicsTest, RepositorySettingsGiveLayersMatrixAndGravity) {
    int bg = LayerMask::NameToLayer("Background");
    int def = LayerMask::NameToLayer("Default");
    // Stops the test on -1, the result for an unknown name, because the shift by bg below would
    // then be undefined.
    ASSERT_GE(bg, 0);
    EXPECT_EQ(def, 0);
    EXPECT_EQ(LayerMask::LayerToName(bg), "Background");
    // Each name contributes the bit of its index: Default is layer 0 and gives 1, Background gives
    // 1 << bg.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Background"}), 1 | (1 << bg));
    EXPECT_TRUE(Physics2D::LayersCollide(def, def));
    // The loop also reaches layer == bg, so Background must not collide even with itself.
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer)
        EXPECT_FALSE(Physics2D::LayersCollide(bg, layer));
    EXPECT_EQ(Physics2D::settingsGravity(), (Vec2{0.0f, -9.81f}));
}

// Bad entries are logged one line each (file, field, why) and the rest of the file still applies.
TEST_F(PhysicsTest, BadSettingsEntriesAreLoggedAndSkipped) {
    LogCapture capture;
    Json j = Json::parse(R"({
        "gravity": "down",
        "velocityIterations": 0,
        "layers": ["Default", 7, "Ball", "Ball", "Obstacle"],
        "ignoreCollisions": [["Ball", "Obstacle"], ["Ball", "Nowhere"], "Ball"],
        "colour": "blue"
    })");
    // The result is true although entries are refused; only the log tells that something was
    // skipped.
    EXPECT_TRUE(Physics2D::ApplySettings(j, "test.json"));
    // One error each for gravity, velocityIterations, layers[1], layers[3], the "Nowhere" pair,
    // the bare "Ball" and colour.
    EXPECT_EQ(capture.Count(LogLevel::Error), 7);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "test.json': gravity: expected [x, y]"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "layers[1]: expected a string"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "layers[3]: \"Ball\" names an earlier layer"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no layer is named \"Nowhere\""));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "ignoreCollisions[2]: expected [\"layer\", \"layer\"]"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "colour: unknown setting"));
    // A refused value leaves the setting as it was: gravity stays at -9.81 and the iterations stay
    // at 8 rather than becoming 0.
    EXPECT_EQ(Physics2D::settingsGravity(), (Vec2{0.0f, -9.81f}));
    EXPECT_EQ(Physics2D::velocityIterations(), 8);
    // A refused entry still uses up its index. The 7 leaves layer 1 unnamed and the second "Ball"
    // leaves layer 3 unnamed, so "Ball" is 2 and "Obstacle" is 4, not 1 and 2.
    EXPECT_EQ(LayerMask::NameToLayer("Ball"), 2);
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::NameToLayer("Obstacle"), 4);
    // The one valid pair takes effect even though the two entries after it are refused.
    EXPECT_FALSE(Physics2D::LayersCollide(2, 4));
    EXPECT_TRUE(Physics2D::LayersCollide(2, 0));
    EXPECT_EQ(LayerMask::NameToLayer("Background"), -1); // the file's table replaces the built-in one

    // Colliders already in the world follow a matrix change at once.
    Physics2D::IgnoreLayerCollision(0, 0);
    GameObject* a = Make("A", {0.0f, 0.9f}, true, RigidbodyType2D::Dynamic);
    a->AddComponent<Recorder>();
    Make("B", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
    Frames(2);
    EXPECT_TRUE(Events().empty());
    // Passing false lifts the ignore. Neither object is touched in between, so the event below can
    // only come from the pair being filtered again.
    Physics2D::IgnoreLayerCollision(0, 0, false);
    Frames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"A:collision:B"}));
}

TEST_F(PhysicsTest, MissingSettingsFileFallsBackToBuiltIns) {
    LogCapture capture;
    EXPECT_FALSE(Physics2D::LoadSettings("/nonexistent/physics.json"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "/nonexistent/physics.json' could not be opened"));
    // After the failed load a usable layer table and matrix must still be there, Background's row
    // included.
    EXPECT_GE(LayerMask::NameToLayer("Background"), 0);
    EXPECT_FALSE(Physics2D::LayersCollide(LayerMask::NameToLayer("Background"), 0));
}

struct ShapeCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // characters GoogleTest accepts.
    const char* name;
    std::vector<Vec2> points;
    bool hasShapes;
    const char* warning; // part of the expected warning, or "" for none
    Vec2 inside;         // a point the shape covers (when it has shapes)
    Vec2 outside;        // a point within its outline's box that it does not cover
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase; without it a failure would print the struct as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Goes counter-clockwise from (r, 0) and does not repeat the first point at the end. With n = 12
// the points are 30 degrees apart, and i = 3 lands at about (0, r).
std::vector<Vec2> Circle(int n, float r) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

class ShapeTable : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

// Polygons of every kind the content may hold: the physics engine takes convex pieces of at most eight points
// and falls back to a default box on degenerate input, so outlines are split or refused here first.
TEST_P(ShapeTable, PolygonOutlinesBecomeUsablePieces) {
    const ShapeCase& c = GetParam();
    // Has to exist before the sync below, which is where an outline is judged and its warning
    // logged.
    LogCapture capture;
    GameObject* go = GameObject::Create("Shape");
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->points = c.points;
    Physics2D::SyncTransforms();
    EXPECT_EQ(poly->HasShapes(), c.hasShapes);
    // Tests the first character: "" starts with the terminator and counts as false, so such a row
    // demands that no warning at all is logged. The pointer itself must not be null.
    if (*c.warning)
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.warning)) << c.warning;
    else
        EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    if (c.hasShapes) {
        // Radius 0 turns the circle into a point probe, so the answer depends on the shape alone.
        EXPECT_EQ(Physics2D::OverlapCircle(c.inside, 0.0f), poly);
        EXPECT_EQ(Physics2D::OverlapCircle(c.outside, 0.0f), nullptr);
    }
}

// The probe points tell the right shape from a near miss. In ConcaveArrow, (0.3, 1) lies in the
// notch left of (1, 1), which a plain hull would cover. In BowTieUsesItsHull, (1, 0.3) lies in the
// gap below the crossing at (1, 1), which only the hull covers. Rows without shapes leave both
// points empty because they are never queried.
INSTANTIATE_TEST_SUITE_P(
    Physics, ShapeTable,
    ::testing::Values(
        ShapeCase{"ClockwiseTriangle", {{0, 0}, {0, 1}, {1, 0}}, true, "", {0.2f, 0.2f}, {0.8f, 0.8f}},
        ShapeCase{"TwelvePointCircle", Circle(12, 1.0f), true, "", {0.9f, 0.0f}, {0.99f, 0.99f}},
        ShapeCase{"ConcaveArrow", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, true, "", {1.5f, 1.0f}, {0.3f, 1.0f}},
        ShapeCase{"CollinearPoints", {{0, 0}, {1, 0}, {2, 0}}, false, "no area", {}, {}},
        ShapeCase{"TooFewPoints", {{0, 0}, {1, 1}}, false, "fewer than 3 distinct points", {}, {}},
        ShapeCase{"WeldedPoints", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false, "fewer than 3", {}, {}},
        ShapeCase{"BowTieUsesItsHull",
                  {{0, 0}, {2, 2}, {2, 0}, {0, 2}},
                  true,
                  "crosses itself",
                  {1.0f, 0.3f},
                  {3.0f, 3.0f}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A box without area or a circle without radius takes part in nothing, says so once, and recovers.
TEST_F(PhysicsTest, DegenerateBoxAndCircleWarnOnceAndRecover) {
    LogCapture capture;
    GameObject* go = GameObject::Create("Flat");
    auto* box = go->AddComponent<BoxCollider2D>();
    box->size = {0.0f, 1.0f};
    Physics2D::SyncTransforms();
    // The second sync sees the same bad size and must stay silent, which keeps the count below at
    // 1.
    Physics2D::SyncTransforms();
    EXPECT_FALSE(box->HasShapes());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "BoxCollider2D on 'Flat': size 0"));
    box->size = {1.0f, 1.0f};
    Physics2D::SyncTransforms();
    EXPECT_TRUE(box->HasShapes());

    auto* circle = GameObject::Create("Dot")->AddComponent<CircleCollider2D>();
    circle->radius = 0.0f;
    Physics2D::SyncTransforms();
    EXPECT_FALSE(circle->HasShapes());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "CircleCollider2D on 'Dot'"));
}

// Content and game code may write a body's or a collider's public fields straight into the component: each
// one reaches the simulation by the next step, whichever field it is.
TEST_F(PhysicsTest, FieldsWrittenStraightIntoTheComponentsReachTheSimulation) {
    // Both functions take body and collider alike, so one table serves the fields of either
    // component.
    struct Case {
        const char* field;
        std::function<void(Rigidbody2D&, CircleCollider2D&)> write;
        std::function<bool(const b2Body&, const b2Fixture&)> holds;
    };
    // A new row needs a value different from the one the object starts with, or it would pass
    // without the write ever arriving.
    const Case cases[] = {
        {"bodyType", [](Rigidbody2D& rb, CircleCollider2D&) { rb.bodyType = RigidbodyType2D::Kinematic; },
         [](const b2Body& b, const b2Fixture&) { return b.GetType() == b2_kinematicBody; }},
        {"mass", [](Rigidbody2D& rb, CircleCollider2D&) { rb.mass = 3.0f; },
         [](const b2Body& b, const b2Fixture&) { return std::fabs(b.GetMass() - 3.0f) < 1e-5f; }},
        {"gravityScale", [](Rigidbody2D& rb, CircleCollider2D&) { rb.gravityScale = 0.25f; },
         [](const b2Body& b, const b2Fixture&) { return b.GetGravityScale() == 0.25f; }},
        {"freezeRotation", [](Rigidbody2D& rb, CircleCollider2D&) { rb.freezeRotation = true; },
         [](const b2Body& b, const b2Fixture&) { return b.IsFixedRotation(); }},
        {"simulated", [](Rigidbody2D& rb, CircleCollider2D&) { rb.simulated = false; },
         [](const b2Body& b, const b2Fixture&) { return !b.IsEnabled(); }},
        {"linearDrag", [](Rigidbody2D& rb, CircleCollider2D&) { rb.linearDrag = 0.5f; },
         [](const b2Body& b, const b2Fixture&) { return b.GetLinearDamping() == 0.5f; }},
        {"angularDrag", [](Rigidbody2D& rb, CircleCollider2D&) { rb.angularDrag = 2.0f; },
         [](const b2Body& b, const b2Fixture&) { return b.GetAngularDamping() == 2.0f; }},
        {"offset",
         [](Rigidbody2D&, CircleCollider2D& c) {
             c.offset = {0.0f, 0.5f};
         },
         [](const b2Body&, const b2Fixture& f) {
             // m_p is the circle's centre in body space. The cast is unchecked and holds because
             // the fixture comes from a CircleCollider2D.
             return static_cast<const b2CircleShape*>(f.GetShape())->m_p.y == 0.5f;
         }},
        {"isTrigger", [](Rigidbody2D&, CircleCollider2D& c) { c.isTrigger = true; },
         [](const b2Body&, const b2Fixture& f) { return f.IsSensor(); }},
        {"friction", [](Rigidbody2D&, CircleCollider2D& c) { c.friction = 0.9f; },
         [](const b2Body&, const b2Fixture& f) { return f.GetFriction() == 0.9f; }},
        {"bounciness", [](Rigidbody2D&, CircleCollider2D& c) { c.bounciness = 0.7f; },
         [](const b2Body&, const b2Fixture& f) { return f.GetRestitution() == 0.7f; }},
    };
    b2World& world = PhysicsWorld::CurrentIfAny()->box2d();
    // Finds the Box2D body by the component address kept in its user data, and gives null when no
    // body carries it.
    auto bodyOf = [&world](const Rigidbody2D* rb) -> b2Body* {
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            if (b->GetUserData().pointer == reinterpret_cast<uintptr_t>(rb))
                return b;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh object for each row keeps one row's write from affecting the next.
        GameObject* go = Make("Ball", {0.0f, 0.0f}, true, RigidbodyType2D::Dynamic, true);
        auto* rb = go->GetComponent<Rigidbody2D>();
        auto* circle = go->GetComponent<CircleCollider2D>();
        // Lets the body be built with its old values first, so the write has to be noticed as a
        // change and not merely read at creation.
        Frames(1);
        c.write(*rb, *circle);
        Frames(1);
        // Looked up only after the second frame, so the check does not depend on the body
        // surviving the write unchanged.
        b2Body* body = bodyOf(rb);
        ASSERT_NE(body, nullptr);
        // Holds for the "simulated" row too: a disabled Box2D body keeps its fixtures and loses
        // only their broad-phase proxies.
        ASSERT_NE(body->GetFixtureList(), nullptr);
        EXPECT_TRUE(c.holds(*body, *body->GetFixtureList()));
        // The next row's ball starts at the same spot and would otherwise overlap this one.
        DestroyImmediate(go);
    }
}

} // namespace
} // namespace physicstest
