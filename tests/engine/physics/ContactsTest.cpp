#include "PhysicsFixture.h"

#include <algorithm>
#include <functional>

namespace physicstest {
namespace {

using namespace eng;

enum class Kind { Dynamic, Kinematic, FullKinematic, Static, NoBody };

struct Side {
    Kind kind;
    bool trigger = false;
    bool colliderEnabled = true;
    const char* layer = "Default";
};

struct ContactCase {
    const char* name;
    Side a;
    Side b;
    std::vector<std::string> expected; // sorted
};

void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

GameObject* Build(const char* name, Vec2 pos, const Side& s) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->layer = LayerMask::NameToLayer(s.layer);
    go->AddComponent<Recorder>();
    if (s.kind != Kind::NoBody) {
        auto* rb = go->AddComponent<Rigidbody2D>();
        switch (s.kind) {
        case Kind::Dynamic:
            rb->SetBodyType(RigidbodyType2D::Dynamic);
            break;
        case Kind::Kinematic:
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            break;
        case Kind::FullKinematic:
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            rb->useFullKinematicContacts = true;
            break;
        case Kind::Static:
            rb->SetBodyType(RigidbodyType2D::Static);
            break;
        case Kind::NoBody:
            break;
        }
    }
    auto* box = go->AddComponent<BoxCollider2D>();
    box->isTrigger = s.trigger;
    if (!s.colliderEnabled)
        box->SetEnabled(false);
    return go;
}

class ContactTable : public PhysicsTest, public ::testing::WithParamInterface<ContactCase> {};

// Two overlapping boxes; each side's Recorder writes what it receives. Ten frames: an enter is reported once
// per touching pair, never again while they keep touching.
TEST_P(ContactTable, ReportsEnterOncePerTouchingPair) {
    const ContactCase& c = GetParam();
    GameObject* a = Build("A", {0.0f, 0.9f}, c.a);
    Build("B", {0.0f, 0.0f}, c.b);
    Vec2 before = a->transform()->position();
    Frames(10);
    std::vector<std::string> got = Events();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
    if (c.a.kind != Kind::Dynamic) {
        // A body that is not moved by physics stays put whatever it reports.
        EXPECT_EQ(a->transform()->position(), before);
    }
}

const std::vector<std::string> kCollide = {"A:collision:B", "B:collision:A"};
const std::vector<std::string> kTrigger = {"A:trigger:B", "B:trigger:A"};

INSTANTIATE_TEST_SUITE_P(
    Physics, ContactTable,
    ::testing::Values(
        ContactCase{"DynamicAgainstKinematic", {Kind::Dynamic}, {Kind::Kinematic}, kCollide},
        ContactCase{"DynamicAgainstStaticCollider", {Kind::Dynamic}, {Kind::NoBody}, kCollide},
        ContactCase{"FullKinematicAgainstKinematic", {Kind::FullKinematic}, {Kind::Kinematic}, kCollide},
        ContactCase{"KinematicAgainstFullKinematic", {Kind::Kinematic}, {Kind::FullKinematic}, kCollide},
        ContactCase{"FullKinematicAgainstStaticBody", {Kind::FullKinematic}, {Kind::Static}, kCollide},
        ContactCase{"PlainKinematicPairStaysSilent", {Kind::Kinematic}, {Kind::Kinematic}, {}},
        ContactCase{"StaticCollidersStaySilent", {Kind::NoBody}, {Kind::NoBody}, {}},
        ContactCase{"DynamicThroughTrigger", {Kind::Dynamic}, {Kind::Kinematic, true}, kTrigger},
        ContactCase{
            "FullKinematicThroughKinematicTrigger", {Kind::FullKinematic}, {Kind::Kinematic, true}, kTrigger},
        ContactCase{"PlainKinematicMissesTrigger", {Kind::Kinematic}, {Kind::Kinematic, true}, {}},
        ContactCase{"DisabledColliderTouchesNothing", {Kind::Dynamic}, {Kind::Kinematic, false, false}, {}},
        ContactCase{
            "DisabledColliderOnFullKinematic", {Kind::FullKinematic, false, false}, {Kind::Kinematic}, {}},
        ContactCase{"BackgroundLayerCollidesWithNothing",
                    {Kind::Dynamic},
                    {Kind::Kinematic, false, true, "Background"},
                    {}},
        ContactCase{"BackgroundLayerIgnoresFullKinematic",
                    {Kind::FullKinematic},
                    {Kind::Kinematic, true, true, "Background"},
                    {}}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

// What the receiving side is told about the other one.
TEST_F(PhysicsTest, CollisionDescribesTheOtherSideFromTheReceiver) {
    GameObject* ball = Make("Ball", {0.0f, 3.0f}, true, RigidbodyType2D::Dynamic, true);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -5.0f});
    auto* ballLog = ball->AddComponent<Recorder>();
    GameObject* floor = Make("Floor", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic);
    auto* floorLog = floor->AddComponent<Recorder>();
    for (int i = 0; i < 65 && Events().empty(); ++i)
        Frames(1);
    ASSERT_EQ(Events().size(), 2u);

    const Collision2D& seenByBall = ballLog->last;
    EXPECT_EQ(seenByBall.gameObject, floor);
    EXPECT_EQ(seenByBall.rigidbody, floor->GetComponent<Rigidbody2D>());
    EXPECT_EQ(seenByBall.otherRigidbody, ball->GetComponent<Rigidbody2D>());
    EXPECT_EQ(seenByBall.otherCollider, ball->GetComponent<Collider2D>());
    EXPECT_GT(seenByBall.relativeVelocity.y, 4.0f); // the floor comes up at the falling ball
    ASSERT_GE(seenByBall.contactCount, 1);
    EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-4f); // the ball is pushed up
    EXPECT_NEAR(seenByBall.GetContact(0).point.y, 0.5f, 0.05f);

    const Collision2D& seenByFloor = floorLog->last;
    EXPECT_EQ(seenByFloor.gameObject, ball);
    EXPECT_LT(seenByFloor.relativeVelocity.y, -4.0f);
    EXPECT_NEAR(seenByFloor.GetContact(0).normal.y, -1.0f, 1e-4f);
}

// A collider below its body belongs to that body: the callbacks reach the collider's object and the body's.
TEST_F(PhysicsTest, ChildColliderBelongsToTheNearestBodyAndBothObjectsHear) {
    GameObject* balloon = GameObject::Create("Balloon");
    auto* rb = balloon->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->useFullKinematicContacts = true;
    balloon->AddComponent<Recorder>("BalloonRoot");
    GameObject* view = GameObject::Create("View", balloon->transform());
    view->transform()->SetLocalPosition({0.0f, 1.0f});
    auto* circle = view->AddComponent<CircleCollider2D>();
    view->AddComponent<Recorder>("BalloonView");
    EXPECT_EQ(circle->attachedRigidbody(), rb);

    GameObject* spike = Make("Spike", {0.0f, 1.6f}, true, RigidbodyType2D::Kinematic);
    spike->AddComponent<Recorder>();
    Frames(2);
    std::vector<std::string> got = Events();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"BalloonRoot:collision:Spike", "BalloonView:collision:Spike",
                                             "Spike:collision:View"}));
    // The other side names the balloon's body object, not the view.
    EXPECT_EQ(spike->GetComponent<Recorder>()->last.gameObject, balloon);
}

// The balloon meets a "Respawn" trigger, destroys it and counts on: the trigger's own side hears nothing more
// and the balloon keeps working in later frames.
TEST_F(PhysicsTest, DestroyingTheOtherObjectInsideItsTriggerCallback) {
    GameObject* balloon = Make("Balloon", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    balloon->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
    int respawns = 0;
    auto* log = balloon->AddComponent<Recorder>();
    log->onContact = [&respawns](Recorder&) { ++respawns; };
    struct RespawnCounter : Component {
        void OnTriggerEnter2D(Collider2D* other) override {
            if (!other->gameObject()->CompareTag("Respawn"))
                return;
            Destroy(other->gameObject());
        }
    };
    balloon->AddComponent<RespawnCounter>();
    GameObject* stage = Make("Stage", {0.0f, 3.0f}, true, RigidbodyType2D::Kinematic);
    stage->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -6.5f});
    GameObject* checkpoint = GameObject::Create("CheckPoint", stage->transform());
    checkpoint->tag = "Respawn";
    checkpoint->transform()->SetLocalPosition({0.0f, 0.0f});
    checkpoint->AddComponent<BoxCollider2D>()->isTrigger = true;
    checkpoint->AddComponent<Recorder>();
    stage->GetComponent<BoxCollider2D>()->SetEnabled(false);

    Frames(40);
    EXPECT_EQ(respawns, 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Balloon:trigger:CheckPoint"}));
    EXPECT_EQ(stage->transform()->childCount(), 0);
}

// Destroys its own object from inside its own callback, after running an action (spawning a body).
class SelfDestroyer : public Component {
public:
    bool immediate = false;
    std::function<void()>* action = nullptr;
    void OnCollisionEnter2D(const Collision2D& c) override {
        Events().push_back("CrateFirst:collision:" + c.collider->gameObject()->name);
        GameObject* self = gameObject();
        bool now = immediate;
        (*action)();
        // Nothing of this component is touched after the destroy.
        if (now)
            DestroyImmediate(self);
        else
            Destroy(self);
    }
};

// A component that destroys its own object inside its own callback: the rest of that object hears nothing
// more; with Destroy the other side still hears (the object exists until the frame ends), with
// DestroyImmediate it is gone and the other side's event is dropped. Bodies made inside a callback exist at
// once.
TEST_F(PhysicsTest, DestroyingItselfInsideItsOwnCollisionCallback) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        TearDown();
        SetUp();
        // Box against circle: Box2D puts the box first, so the box's side is delivered first.
        GameObject* crate = Make("Crate", {0.0f, 0.9f}, true, RigidbodyType2D::Dynamic);
        GameObject* spawned = nullptr;
        std::function<void()> spawn = [&] {
            spawned = Make("Spawned", {0.0f, -0.9f}, true, RigidbodyType2D::Dynamic);
            spawned->AddComponent<Recorder>();
        };
        auto* destroyer = crate->AddComponent<SelfDestroyer>();
        destroyer->immediate = immediate;
        destroyer->action = &spawn;
        crate->AddComponent<Recorder>("CrateSecond");
        GameObject* wall = Make("Wall", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
        wall->AddComponent<Recorder>();

        Frames(1);
        if (immediate)
            EXPECT_EQ(Events(), (std::vector<std::string>{"CrateFirst:collision:Wall"}));
        else
            EXPECT_EQ(Events(),
                      (std::vector<std::string>{"CrateFirst:collision:Wall", "Wall:collision:Crate"}));
        ASSERT_NE(spawned, nullptr);
        EXPECT_TRUE(spawned->GetComponent<Collider2D>()->HasShapes());
        EXPECT_NE(spawned->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);

        Events().clear();
        Frames(2);
        EXPECT_EQ(Events(), (std::vector<std::string>{"Spawned:collision:Wall", "Wall:collision:Spawned"}));
    }
}

// Two obstacles touching the balloon in one frame: both enters arrive, in a fixed order, in the same frame.
TEST_F(PhysicsTest, SeveralEntersInOneFrameAllArriveAfterTheStep) {
    GameObject* balloon = Make("Balloon", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    balloon->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
    balloon->AddComponent<Recorder>();
    Make("Left", {-0.9f, 0.0f}, true, RigidbodyType2D::Kinematic);
    Make("Right", {0.9f, 0.0f}, true, RigidbodyType2D::Dynamic);
    Frames(1);
    std::vector<std::string> got = Events();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Balloon:collision:Left", "Balloon:collision:Right"}));
}

// Switching a collider off and on again while it overlaps reports a fresh enter (the shield booster).
TEST_F(PhysicsTest, ReenabledColliderEntersAgain) {
    GameObject* balloon = Make("Balloon", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    balloon->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
    balloon->AddComponent<Recorder>();
    Make("Rock", {0.0f, 0.9f}, true, RigidbodyType2D::Kinematic);
    Frames(3);
    ASSERT_EQ(Events().size(), 1u);
    auto* circle = balloon->GetComponent<CircleCollider2D>();
    circle->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(Events().size(), 1u);
    circle->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(Events().size(), 2u);
}

// A recorder that throws does not stop the step nor the other side's callback.
TEST_F(PhysicsTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    LogCapture capture;
    GameObject* a = Make("A", {0.0f, 0.9f}, true, RigidbodyType2D::Dynamic);
    a->AddComponent<Recorder>()->onContact = [](Recorder&) { throw std::runtime_error("boom"); };
    Make("B", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic)->AddComponent<Recorder>();
    Frames(1);
    EXPECT_TRUE(capture.Contains(LogLevel::Exception, "boom"));
    std::vector<std::string> got = Events();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, kCollide);
}

// How a full-kinematic body is carried along.
enum class Carry { MovePosition, Transform, Parent };

struct PassCase {
    const char* name;
    Carry carry;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class KinematicPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// A full-kinematic balloon carried past a row of obstacles of every kind and back again: each pair enters
// once on the way there (and not again while it stays touching), ends when they part, and enters again on the
// way back. A pair of two full-kinematic bodies enters once although both look for it, and a concave obstacle
// made of several pieces enters once although several touch the balloon at a time.
TEST_P(KinematicPass, EachObstacleEntersOncePerPass) {
    const PassCase& c = GetParam();
    GameObject* carrier = GameObject::Create("Carrier");
    GameObject* balloon = Make("Balloon", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true,
                               c.carry == Carry::Parent ? carrier->transform() : nullptr);
    auto* body = balloon->GetComponent<Rigidbody2D>();
    body->useFullKinematicContacts = true;
    balloon->AddComponent<Recorder>();

    struct Obstacle {
        const char* name;
        bool withBody;
        RigidbodyType2D type;
        bool trigger = false;
        bool concave = false;
        bool fullKinematic = false;
    };
    const Obstacle row[] = {
        {"Kinematic", true, RigidbodyType2D::Kinematic},
        {"StaticBody", true, RigidbodyType2D::Static},
        {"Collider", false, RigidbodyType2D::Static},
        {"Trigger", true, RigidbodyType2D::Kinematic, true},
        {"Concave", true, RigidbodyType2D::Kinematic, false, true},
        {"FullKinematic", true, RigidbodyType2D::Kinematic, false, false, true},
    };
    float x = 3.0f;
    for (const Obstacle& o : row) {
        GameObject* go = Make(o.name, {x, 0.0f}, o.withBody, o.type);
        go->AddComponent<Recorder>();
        go->GetComponent<BoxCollider2D>()->isTrigger = o.trigger;
        if (o.concave) {
            go->GetComponent<BoxCollider2D>()->SetEnabled(false);
            // A U open at the top, narrower inside than the balloon: both arms and the floor touch it at
            // once.
            go->AddComponent<PolygonCollider2D>()->points = {{-0.6f, -0.6f}, {0.6f, -0.6f}, {0.6f, 0.6f},
                                                             {0.3f, 0.6f},   {0.3f, -0.3f}, {-0.3f, -0.3f},
                                                             {-0.3f, 0.6f},  {-0.6f, 0.6f}};
        }
        if (o.fullKinematic)
            go->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
        x += 3.0f;
    }

    auto carryTo = [&](float at) {
        switch (c.carry) {
        case Carry::MovePosition:
            body->MovePosition({at, 0.0f});
            break;
        case Carry::Transform:
            balloon->transform()->SetPosition({at, 0.0f});
            break;
        case Carry::Parent:
            carrier->transform()->SetPosition({at, 0.0f});
            break;
        }
        Frames(1);
    };
    auto expectEach = [&](int times) {
        std::vector<std::string> expected;
        for (const Obstacle& o : row) {
            std::string kind = o.trigger ? ":trigger:" : ":collision:";
            for (int i = 0; i < times; ++i) {
                expected.push_back(std::string("Balloon") + kind + o.name);
                expected.push_back(o.name + kind + "Balloon");
            }
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> got = Events();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
    };
    const float end = x;
    for (float at = 0.0f; at <= end; at += 0.25f)
        carryTo(at);
    expectEach(1);
    for (float at = end; at >= 0.0f; at -= 0.25f)
        carryTo(at);
    expectEach(2);
}

INSTANTIATE_TEST_SUITE_P(Physics, KinematicPass,
                         ::testing::Values(PassCase{"MovedByMovePosition", Carry::MovePosition},
                                           PassCase{"MovedByItsTransform", Carry::Transform},
                                           PassCase{"CarriedByItsParent", Carry::Parent}),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             return std::string(info.param.name);
                         });

struct InterruptCase {
    const char* name;
    std::function<void(GameObject*& obstacle)> off;
    std::function<void(PhysicsTest&, GameObject*& obstacle)> on;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class KinematicInterrupt : public PhysicsTest, public ::testing::WithParamInterface<InterruptCase> {
public:
    using PhysicsTest::Make;
};

// A full-kinematic balloon touching an obstacle: when the obstacle goes away while touching (destroyed,
// collider or body switched off), nothing more is reported; when it comes back (a new one in its place, or
// switched on again) exactly one fresh enter arrives.
TEST_P(KinematicInterrupt, ObstacleGoneWhileTouchingEntersAfreshWhenBack) {
    const InterruptCase& c = GetParam();
    GameObject* balloon = Make("Balloon", {0.0f, 0.0f}, true, RigidbodyType2D::Kinematic, true);
    balloon->GetComponent<Rigidbody2D>()->useFullKinematicContacts = true;
    balloon->AddComponent<Recorder>();
    GameObject* obstacle = Make("Rock", {0.9f, 0.0f}, true, RigidbodyType2D::Kinematic);
    obstacle->AddComponent<Recorder>();
    Frames(3);
    ASSERT_EQ(Events().size(), 2u);
    c.off(obstacle);
    Frames(3);
    EXPECT_EQ(Events().size(), 2u);
    c.on(*this, obstacle);
    Frames(3);
    std::vector<std::string> got = Events();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Balloon:collision:Rock", "Balloon:collision:Rock",
                                             "Rock:collision:Balloon", "Rock:collision:Balloon"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, KinematicInterrupt,
    ::testing::Values(
        InterruptCase{"Destroyed", [](GameObject*& o) { Destroy(o); },
                      [](PhysicsTest& t, GameObject*& o) {
                          o = static_cast<KinematicInterrupt&>(t).Make("Rock", {0.9f, 0.0f}, true,
                                                                       RigidbodyType2D::Kinematic);
                          o->AddComponent<Recorder>();
                      }},
        InterruptCase{
            "ColliderSwitchedOff",
            [](GameObject*& o) { o->GetComponent<BoxCollider2D>()->SetEnabled(false); },
            [](PhysicsTest&, GameObject*& o) { o->GetComponent<BoxCollider2D>()->SetEnabled(true); }},
        InterruptCase{"BodySwitchedOff",
                      [](GameObject*& o) { o->GetComponent<Rigidbody2D>()->SetEnabled(false); },
                      [](PhysicsTest&, GameObject*& o) { o->GetComponent<Rigidbody2D>()->SetEnabled(true); }},
        InterruptCase{"ObjectDeactivated", [](GameObject*& o) { o->SetActive(false); },
                      [](PhysicsTest&, GameObject*& o) { o->SetActive(true); }}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace physicstest
