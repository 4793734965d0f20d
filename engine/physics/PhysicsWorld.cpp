#include "engine/physics/PhysicsWorld.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Affine2.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace eng {

namespace {

std::vector<PhysicsWorld*>& Live() {
    static std::vector<PhysicsWorld*> live;
    return live;
}

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// World poses of transforms, as Transform computes them (and with the same degenerate-map limit), without a
// sine and cosine for every level that is not rotated (a stage stack is several levels deep and none turns).
constexpr float kMinDeterminant = 1e-12f;

/// Applies one level's local pose to a point of its child space.
Vec2 ApplyLocal(const Transform* t, Vec2 v) {
    Vec2 p = t->localPosition(), s = t->localScale();
    float r = t->localRotation();
    if (r == 0.0f)
        return {p.x + s.x * v.x, p.y + s.y * v.y};
    float rad = r * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    return {p.x + cs * s.x * v.x - sn * s.y * v.y, p.y + sn * s.x * v.x + cs * s.y * v.y};
}

/// A component's transform through the object's inline link (Component::transform() is an out-of-line call).
Transform* TransformOf(const Component* c) {
    GameObject* g = c->gameObject();
    return g ? g->transform() : nullptr;
}

/// The parent transform through the objects' inline links (Transform::parent() is an out-of-line call).
const Transform* ParentOf(const Transform* t) {
    const GameObject* g = t->gameObject() ? t->gameObject()->parentObject() : nullptr;
    return g ? g->transform() : nullptr;
}

Vec2 WorldPosition(const Transform* t) {
    Vec2 v = t->localPosition();
    for (const Transform* p = ParentOf(t); p; p = ParentOf(p))
        v = ApplyLocal(p, v);
    return v;
}

/// The key that changes whenever this transform or one above it changes (see PoseKey). Only the parent's
/// kept pose is brought up to date, never this transform's own.
PoseKey KeyOf(const Transform* t) {
    const Transform* p = ParentOf(t);
    return {p, p ? p->worldStamp() : 0u, static_cast<unsigned>(t->version), true};
}

/// World position and rotation (degrees), in one walk up. The rotation is summed in the order the kept
/// world pose sums it, so it is exactly Transform::rotation().
Vec2 WorldPose(const Transform* t, float& degrees) {
    Vec2 v = t->localPosition();
    float r = t->localRotation();
    for (const Transform* p = ParentOf(t); p; p = ParentOf(p)) {
        v = ApplyLocal(p, v);
        r += p->localRotation();
    }
    degrees = r;
    return v;
}

/// Sets world poses through local ones. Siblings written one after the other share their parent's inverse
/// map and rotation, as long as nothing above them is written in between (the write-back writes parents
/// before children, one depth at a time, so a parent never changes within a depth).
class WorldPoseWriter {
public:
    void Set(Transform* t, Vec2 position, float degrees, bool rotate, std::uint64_t depth) {
        const Transform* parent = ParentOf(t);
        if (!parent) {
            t->SetLocalPosition(position);
            if (rotate)
                t->SetLocalRotation(degrees);
            return;
        }
        if (parent != lastParent || depth != lastDepth) {
            lastParent = parent;
            lastDepth = depth;
            inverse = parent->worldMatrix().Inverse(kMinDeterminant);
            parentDegrees = parent->rotation();
        }
        t->SetLocalPosition(inverse.Apply(position));
        if (rotate)
            t->SetLocalRotation(degrees - parentDegrees);
    }

private:
    const Transform* lastParent = nullptr;
    std::uint64_t lastDepth = 0;
    Affine2 inverse;
    float parentDegrees = 0.0f;
};

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Dynamic:
        return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    }
    return b2_dynamicBody;
}

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

int ClampLayer(int layer) {
    return layer < 0 || layer > 31 ? 0 : layer;
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

std::string ObjectPath(const GameObject* go) {
    if (!go)
        return "?";
    std::string path = go->name;
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
        path = p->name + "/" + path;
    return path;
}

std::string TypeName(const Component& c) {
    const ComponentType* t = ComponentRegistry::Get().FindFor(c);
    return t ? t->name : std::string("Collider2D");
}

/// A key that changes whenever a transform between the collider and its body changes (pose, scale or parent).
unsigned ChainKey(const Transform* from, const Transform* bodyTransform) {
    unsigned key = 0;
    const Transform* t = from;
    for (; t && t != bodyTransform; t = ParentOf(t))
        key = key * 1000003u + t->version + 1u;
    if (!t)
        key ^= 0x9e3779b9u; // no longer below its body
    return key;
}

/// The collider's local space mapped into the frame of `frameTransform` (position and rotation only, which
/// is all a Box2D body has).
ColliderFrame MakeFrame(const Transform* colliderTransform, const Transform* frameTransform) {
    const Affine2& m = colliderTransform->worldMatrix();
    Vec2 w0{m.tx, m.ty};
    Vec2 wx{m.a, m.b};
    Vec2 wy{m.c, m.d};
    Vec2 p = WorldPosition(frameTransform);
    float a = -frameTransform->rotation() * Mathf::Deg2Rad;
    float cs = std::cos(a), sn = std::sin(a);
    auto rot = [cs, sn](Vec2 v) { return Vec2{cs * v.x - sn * v.y, sn * v.x + cs * v.y}; };
    ColliderFrame f;
    f.origin = rot(w0 - p);
    f.axisX = rot(wx);
    f.axisY = rot(wy);
    Vec2 s = colliderTransform->lossyScale();
    f.radiusScale = std::max(std::fabs(s.x), std::fabs(s.y));
    return f;
}

/// Whether two fixtures touch as Box2D's own contacts would judge it; fills the manifold for solid pairs
/// (not when `wm` is null: only the answer is wanted).
bool Touching(const b2Fixture* fa, const b2Fixture* fb, b2WorldManifold* wm, int& pointCount) {
    const b2Transform& xa = fa->GetBody()->GetTransform();
    const b2Transform& xb = fb->GetBody()->GetTransform();
    const b2Shape* sa = fa->GetShape();
    const b2Shape* sb = fb->GetShape();
    if (fa->IsSensor() || fb->IsSensor()) {
        pointCount = 0;
        return b2TestOverlap(sa, 0, sb, 0, xa, xb);
    }
    b2Manifold m;
    bool swapped = false;
    bool circleA = sa->GetType() == b2Shape::e_circle, circleB = sb->GetType() == b2Shape::e_circle;
    if (circleA && circleB) {
        b2CollideCircles(&m, static_cast<const b2CircleShape*>(sa), xa, static_cast<const b2CircleShape*>(sb),
                         xb);
    } else if (!circleA && circleB) {
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(sa), xa,
                                  static_cast<const b2CircleShape*>(sb), xb);
    } else if (circleA && !circleB) {
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(sb), xb,
                                  static_cast<const b2CircleShape*>(sa), xa);
        swapped = true;
    } else {
        b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(sa), xa,
                          static_cast<const b2PolygonShape*>(sb), xb);
    }
    pointCount = m.pointCount;
    if (m.pointCount <= 0)
        return false;
    if (!wm)
        return true;
    if (swapped) {
        wm->Initialize(&m, xb, sb->m_radius, xa, sa->m_radius);
        wm->normal = -wm->normal;
    } else {
        wm->Initialize(&m, xa, sa->m_radius, xb, sb->m_radius);
    }
    return true;
}

/// Distance from a point to a fixture's exact shape (0 inside), ignoring Box2D's polygon skin.
float DistanceTo(const b2Fixture* f, b2Vec2 worldPoint) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    b2Vec2 p = b2MulT(xf, worldPoint);
    const b2Shape* s = f->GetShape();
    if (s->GetType() == b2Shape::e_circle) {
        auto* c = static_cast<const b2CircleShape*>(s);
        return std::max(0.0f, (p - c->m_p).Length() - c->m_radius);
    }
    auto* poly = static_cast<const b2PolygonShape*>(s);
    bool inside = true;
    float best = 3.4e38f;
    for (int i = 0; i < poly->m_count; ++i) {
        b2Vec2 a = poly->m_vertices[i];
        b2Vec2 b = poly->m_vertices[(i + 1) % poly->m_count];
        if (b2Dot(poly->m_normals[i], p - a) > 0.0f)
            inside = false;
        b2Vec2 ab = b - a;
        float len2 = ab.LengthSquared();
        float t = len2 > 0.0f ? std::clamp(b2Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, (p - (a + t * ab)).Length());
    }
    return inside ? 0.0f : best;
}

// A body's and a collider's fields are checked against what was handed to Box2D a word at a time: three
// 8-byte words from each block, the mask keeping only the bytes that hold fields (padding and fields that are
// not compared are left out). The blocks' layouts are pinned below.
using MaskWords = std::array<std::uint64_t, 3>;

[[gnu::always_inline]] inline std::uint64_t Word(const void* block, std::size_t i) {
    std::uint64_t w;
    std::memcpy(&w, static_cast<const unsigned char*>(block) + 8 * i, sizeof w);
    return w;
}

template <const MaskWords& mask> [[gnu::always_inline]] inline bool SameBits(const void* x, const void* y) {
    return (((Word(x, 0) ^ Word(y, 0)) & mask[0]) | ((Word(x, 1) ^ Word(y, 1)) & mask[1]) |
            ((Word(x, 2) ^ Word(y, 2)) & mask[2])) == 0;
}

// bodyType, mass | gravityScale, freezeRotation, (useFullKinematicContacts), simulated, (padding) |
// linearDrag, angularDrag.
constexpr MaskWords kBodyFieldsMask = {~0ull, 0x00FF00FFFFFFFFFFull, ~0ull};
// offset | isTrigger, (padding), friction | bounciness, (what follows).
constexpr MaskWords kColliderFieldsMask = {~0ull, 0xFFFFFFFF000000FFull, 0x00000000FFFFFFFFull};

template <class F> void Guarded(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), c->name() + " " + hook);
    } catch (...) {
        Log::Exception("unknown exception", c->name() + " " + hook);
    }
}

class OverlapQuery : public b2QueryCallback {
public:
    OverlapQuery(b2Vec2 c, float r, int m, std::vector<Collider2D*>& out)
        : center(c), radius(r), mask(m), hits(out) {}
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = ColliderOf(f);
        GameObject* go = c->gameObject();
        if (!go || ((static_cast<unsigned>(mask) >> ClampLayer(go->layer)) & 1u) == 0)
            return true;
        if (DistanceTo(f, center) <= radius)
            hits.push_back(c);
        return true;
    }

private:
    b2Vec2 center;
    float radius;
    int mask;
    std::vector<Collider2D*>& hits;
};

} // namespace

/// Keys of many transforms in a row while no transform changes (a sync or write-back loop): siblings share
/// their parent's stamp, so it is looked up once for each run of them.
class PhysicsWorld::KeyTaker {
public:
    PoseKey operator()(const Transform* t) {
        const Transform* p = ParentOf(t);
        if (p != lastParent) {
            lastParent = p;
            lastStamp = p ? p->worldStamp() : 0u;
        }
        return {p, lastStamp, static_cast<unsigned>(t->version), true};
    }

private:
    // Starts as the key of a root: no parent, stamp 0.
    const Transform* lastParent = nullptr;
    std::uint64_t lastStamp = 0;
};

/// World poses of transforms from their parents' levels, each level read once (position, scale, the sine and
/// cosine of its rotation) into a flat list where it links to the level above: the riders of one stage, and
/// the stages of one stack, share every level above them. The figures are exactly WorldPose's: each level is
/// applied in the same order with the same operations. Valid only while no transform changes (the
/// write-back's carrying loop); Reset() before each use.
class PhysicsWorld::ParentLevels {
public:
    /// Forgets the levels taken (transforms may have changed since).
    void Reset() {
        levels.clear();
        last = -1;
        ++generation; // empties the table
    }

    /// The world pose of `t`, whose parent is `parent`.
    [[gnu::always_inline]] Vec2 Pose(const Transform* t, const Transform* parent, float& degrees) {
        int i = last >= 0 && levels[static_cast<std::size_t>(last)].of == parent ? last : Take(parent);
        Vec2 v = t->localPosition();
        float r = t->localRotation();
        if (i >= 0 && levels[static_cast<std::size_t>(i)].plain) {
            // 1 * v is v: a level that is neither rotated nor scaled only adds its position.
            for (; i >= 0;) {
                const Level& l = levels[static_cast<std::size_t>(i)];
                v = {l.px + v.x, l.py + v.y};
                r += l.r;
                i = l.up;
            }
            degrees = r;
            return v;
        }
        for (; i >= 0;) {
            const Level& l = levels[static_cast<std::size_t>(i)];
            if (l.turned)
                v = {l.px + l.a * v.x - l.b * v.y, l.py + l.c * v.x + l.d * v.y};
            else
                v = {l.px + l.a * v.x, l.py + l.d * v.y};
            r += l.r;
            i = l.up;
        }
        degrees = r;
        return v;
    }

private:
    /// One level's local pose as ApplyLocal uses it: a = cos * scale.x, b = sin * scale.y, c = sin * scale.x,
    /// d = cos * scale.y (a and d the plain scales for a level that is not rotated).
    struct Level {
        float px, py, a, b, c, d, r;
        bool turned;
        /// Neither this level nor any above it is rotated or scaled.
        bool plain;
        /// The level above (-1: none).
        int up;
        const Transform* of;
    };
    /// More levels than this in one pass start afresh; the table that finds them has twice as many slots.
    static constexpr std::size_t kMaxLevels = 64;
    static constexpr std::size_t kSlots = 128;
    struct Slot {
        const Transform* of = nullptr;
        int level = -1;
        unsigned generation = 0;
    };
    static std::size_t SlotOf(const Transform* t) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 57);
    }

    /// The level of `t` (-1 for none), read with the levels above it unless they are already.
    [[gnu::noinline]] int Take(const Transform* t) {
        if (levels.size() >= kMaxLevels)
            Reset();
        last = Find(t);
        return last;
    }

    int Find(const Transform* t) {
        if (!t)
            return -1;
        std::size_t slot = SlotOf(t);
        for (; slots[slot].generation == generation; slot = (slot + 1) % kSlots)
            if (slots[slot].of == t)
                return slots[slot].level;
        const int up = Find(ParentOf(t));
        Vec2 p = t->localPosition(), s = t->localScale();
        float r = t->localRotation();
        Level l{p.x, p.y, s.x, 0.0f, 0.0f, s.y, r, r != 0.0f, false, up, t};
        l.plain = !l.turned && s.x == 1.0f && s.y == 1.0f &&
                  (up < 0 || levels[static_cast<std::size_t>(up)].plain);
        if (l.turned) {
            float rad = r * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
            l.a = cs * s.x;
            l.b = sn * s.y;
            l.c = sn * s.x;
            l.d = cs * s.y;
        }
        levels.push_back(l);
        const int level = static_cast<int>(levels.size() - 1);
        // The slot is looked for again: the levels above took theirs meanwhile.
        for (slot = SlotOf(t); slots[slot].generation == generation; slot = (slot + 1) % kSlots) {
        }
        slots[slot] = {t, level, generation};
        return level;
    }

    std::vector<Level> levels;
    int last = -1;
    Slot slots[kSlots];
    unsigned generation = 1;
};

// ---------------------------------------------------------------------------------------------------------
// Box2D callbacks: they only record. Nothing of the game runs while the world is locked.
// ---------------------------------------------------------------------------------------------------------

class PhysicsWorld::ContactListener : public b2ContactListener, public b2ContactFilter {
public:
    explicit ContactListener(PhysicsWorld& w) : owner(w) {}
    void BeginContact(b2Contact* contact) override { owner.OnBeginContact(contact); }
    void EndContact(b2Contact* contact) override { owner.OnEndContact(contact); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return Physics2D::LayersCollide(ColliderOf(a)->builtLayer, ColliderOf(b)->builtLayer);
    }

private:
    PhysicsWorld& owner;
};

class PhysicsWorld::KinematicQuery : public b2QueryCallback {
public:
    KinematicQuery(Collider2D* c, b2Fixture* f, std::vector<KinematicPair>& out)
        : self(c), fixture(f), pairs(out) {}
    bool ReportFixture(b2Fixture* other) override {
        Consider(self, fixture, other, pairs);
        return true;
    }
    /// Adds the pair when `other`, a broad-phase neighbour of the full-kinematic `fixture`, touches it.
    static void Consider(Collider2D* self, b2Fixture* fixture, b2Fixture* other,
                         std::vector<KinematicPair>& out) {
        if (other->GetBody() == fixture->GetBody())
            return;
        // Pairs with a dynamic body are Box2D's own contacts.
        if (other->GetBody()->GetType() == b2_dynamicBody)
            return;
        Collider2D* o = ColliderOf(other);
        if (!Physics2D::LayersCollide(self->builtLayer, o->builtLayer))
            return;
        int points = 0;
        if (!Touching(fixture, other, nullptr, points))
            return;
        out.push_back({PairKey(self, o), self, o, fixture, other});
    }

private:
    Collider2D* self;
    b2Fixture* fixture;
    std::vector<KinematicPair>& pairs;
};

namespace {

/// Box2D keeps a fixture's broad-phase proxies to itself; their ids lead to the fat boxes the broad phase
/// tests a query against.
struct FixtureProxies : b2Fixture {
    static const b2FixtureProxy* Of(const b2Fixture* f, int& count) {
        count = f->*&FixtureProxies::m_proxyCount;
        return f->*&FixtureProxies::m_proxies;
    }
};

/// False when any bound is not finite (or the sum overflows, which is only ever too careful).
bool FiniteBox(const b2AABB& b) {
    return std::isfinite(b.lowerBound.x + b.lowerBound.y + b.upperBound.x + b.upperBound.y);
}

} // namespace

/// What a broad-phase query of each full-kinematic fixture's box would find, for all of them at once: the
/// fixtures of every body that is not dynamic (pairs with a dynamic body are Box2D's own contacts), each with
/// the fat box the broad phase keeps for it, tested against each full-kinematic fixture's own box exactly as
/// the broad phase's tree tests its leaves. There are a few dozen of them: sorting them along y and testing
/// each full-kinematic fixture against the few at its height is cheaper than walking the tree (which also
/// holds every dynamic fixture) once per full-kinematic fixture.
class PhysicsWorld::KinematicBoxes {
public:
    struct Probe {
        b2AABB box;
        Collider2D* collider;
        b2Fixture* fixture;
    };
    /// Full-kinematic fixtures in the order the bodies, their colliders and their fixtures are listed.
    std::vector<Probe> probes;
    struct Candidate {
        float lowX, lowY, highX, highY; // the fat box
        b2Fixture* fixture;
        /// 1 + its index among the probes when the fixture is full-kinematic itself, else 0.
        std::size_t probe = 0;
    };
    /// Every fixture on a body that is not dynamic, by the bottom of its fat box once Sort() ran.
    std::vector<Candidate> candidates;
    /// The tallest candidate's height, in double so that it is exact.
    double tallest = 0.0;
    /// Full-kinematic fixtures found in the last step.
    size_t lastProbeCount = 0;

    /// Sorts the candidates by the bottom of their boxes (their order among equals does not matter).
    void Sort() {
        tallest = 0.0;
        for (const Candidate& c : candidates)
            tallest = std::max(tallest, static_cast<double>(c.highY) - static_cast<double>(c.lowY));
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& x, const Candidate& y) { return x.lowY < y.lowY; });
    }

    /// False when a box is not finite or a fixture is not a single proxy; the fixtures are then queried one
    /// by one.
    bool Gather(const std::vector<Rigidbody2D*>& bodies, const std::vector<Collider2D*>& colliders,
                const b2BroadPhase& broadPhase) {
        probes.clear();
        candidates.clear();
        for (Rigidbody2D* rb : bodies) {
            if (rb->colliders.empty())
                continue;
            b2Body* b = rb->body;
            if (b->GetType() == b2_dynamicBody || !b->IsEnabled())
                continue;
            bool probe = rb->useFullKinematicContacts && b->GetType() == b2_kinematicBody;
            for (Collider2D* c : rb->colliders) {
                if (CollidesWithNothing(c))
                    continue;
                for (b2Fixture* f : c->fixtures) {
                    const b2FixtureProxy* proxy = Add(f, broadPhase);
                    if (!proxy)
                        return false;
                    if (probe) {
                        if (!FiniteBox(proxy->aabb))
                            return false;
                        probes.push_back({proxy->aabb, c, f});
                        candidates.back().probe = probes.size();
                    }
                }
            }
        }
        if (probes.empty())
            return true;
        for (Collider2D* c : colliders) {
            if (!c->staticBody || !c->staticBody->IsEnabled() || CollidesWithNothing(c))
                continue;
            for (b2Fixture* f : c->fixtures)
                if (!Add(f, broadPhase))
                    return false;
        }
        return true;
    }

private:
    /// A collider on a layer that collides with no layer (a backdrop) pairs with nothing: it is left out.
    static bool CollidesWithNothing(const Collider2D* c) {
        return c->builtLayer >= 0 && c->builtLayer < LayerMask::kLayerCount &&
               Physics2D::GetLayerCollisionMask(c->builtLayer) == 0;
    }

    const b2FixtureProxy* Add(b2Fixture* f, const b2BroadPhase& broadPhase) {
        int count = 0;
        const b2FixtureProxy* proxies = FixtureProxies::Of(f, count);
        if (count != 1)
            return nullptr;
        const b2AABB& fat = broadPhase.GetFatAABB(proxies[0].proxyId);
        if (!FiniteBox(fat))
            return nullptr;
        candidates.push_back({fat.lowerBound.x, fat.lowerBound.y, fat.upperBound.x, fat.upperBound.y, f});
        return proxies;
    }
};

// ---------------------------------------------------------------------------------------------------------
// World lifetime
// ---------------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Vec2 g)
    : world(std::make_unique<b2World>(ToB2(g))), listener(std::make_unique<ContactListener>(*this)),
      parentLevels(std::make_unique<ParentLevels>()) {
    world->SetContactListener(listener.get());
    world->SetContactFilter(listener.get());
    velocityIterations = Physics2D::velocityIterations();
    positionIterations = Physics2D::positionIterations();
    Live().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
    std::erase(Live(), this);
    // Components that outlive the world (objects of a world that is never cleared) must not reach into
    // freed Box2D memory: cut them loose first.
    for (Rigidbody2D* rb : bodies) {
        rb->body = nullptr;
        rb->ownerWorld = nullptr;
        rb->worldIndex = -1;
        rb->colliders.clear();
    }
    for (Collider2D* c : colliders) {
        c->fixtures.clear();
        c->staticBody = nullptr;
        c->attachedTo = nullptr;
        c->attached = false;
        c->ownerWorld = nullptr;
        c->worldIndex = -1;
    }
    world->SetContactListener(nullptr);
    world->SetContactFilter(nullptr);
    world.reset();
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Current() {
    auto& live = Live();
    if (!live.empty())
        return live.back()->shared_from_this();
    // Objects made with no engine (tools, tests of other modules) still get bodies; nothing steps them
    // unless asked to.
    static std::shared_ptr<PhysicsWorld> fallback;
    if (!fallback)
        fallback = std::make_shared<PhysicsWorld>(Physics2D::settingsGravity());
    return fallback;
}

PhysicsWorld* PhysicsWorld::CurrentIfAny() {
    return Live().empty() ? nullptr : Live().back();
}

const std::vector<PhysicsWorld*>& PhysicsWorld::LiveWorlds() {
    return Live();
}

Vec2 PhysicsWorld::gravity() const {
    return FromB2(world->GetGravity());
}
void PhysicsWorld::SetGravity(Vec2 g) {
    world->SetGravity(ToB2(g));
}

bool PhysicsWorld::Locked() const {
    if (!world->IsLocked())
        return false;
    Log::Error("Physics: a body or collider was changed while the physics step runs; the change is ignored");
    return true;
}

std::uint64_t PhysicsWorld::PairKey(const Collider2D* a, const Collider2D* b) {
    std::uint64_t x = a->seq, y = b->seq;
    return x < y ? (x << 32) | y : (y << 32) | x;
}

// ---------------------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    if (rb->body || Locked())
        return;
    Transform* t = rb->transform();
    b2BodyDef def;
    def.type = ToB2(rb->bodyType);
    Vec2 start = WorldPosition(t);
    float angle = t->rotation() * Mathf::Deg2Rad;
    if (Finite(start) && std::isfinite(angle)) {
        def.position = ToB2(start);
        def.angle = angle;
    } else {
        Log::Error("Rigidbody2D on '" + ObjectPath(rb->gameObject()) +
                   "': its transform is not at a finite position; the body starts at the origin");
    }
    if (!(rb->mass > 0.0f))
        Log::Warning("Rigidbody2D on '" + ObjectPath(rb->gameObject()) + "': mass " +
                     std::to_string(rb->mass) + " is not positive; it weighs 0.0001 kg");
    def.linearVelocity = ToB2(rb->pendingVelocity);
    def.angularVelocity = rb->pendingAngularVelocity * Mathf::Deg2Rad;
    def.gravityScale = rb->gravityScale;
    def.fixedRotation = rb->freezeRotation;
    def.linearDamping = rb->linearDrag;
    def.angularDamping = rb->angularDrag;
    def.enabled = false; // OnEnable switches it on
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body = world->CreateBody(&def);
    rb->ownerWorld = this;
    rb->world = weak_from_this();
    rb->appliedType = rb->bodyType;
    rb->appliedMass = rb->mass;
    rb->appliedGravityScale = rb->gravityScale;
    rb->appliedFreezeRotation = rb->freezeRotation;
    rb->appliedSimulated = rb->simulated;
    rb->appliedLinearDrag = rb->linearDrag;
    rb->appliedAngularDrag = rb->angularDrag;
    NoteAppliedNaN(rb);
    rb->syncedKey = KeyOf(t);
    rb->builtScale = t->lossyScale();
    rb->worldIndex = static_cast<int>(bodies.size());
    bodies.push_back(rb);
    if (rb->movePositionPending || rb->moveRotationPending)
        moveRequests.push_back(rb); // asked for before the body existed

    // Colliders below that were waiting on a static body (or on a body further up) move onto this one.
    for (Collider2D* c : rb->gameObject()->GetComponentsInChildren<Collider2D>(true)) {
        if (!c->attached || c->attachedTo == rb || c->ownerWorld != this)
            continue;
        if (FindOwnerBody(c) != rb)
            continue;
        DestroyFixtures(c);
        BuildFixtures(c);
    }
    ApplyMass(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb, bool rehome) {
    if (!rb->body || Locked())
        return;
    rb->destroying = true;
    std::vector<Collider2D*> orphans = rb->colliders;
    for (Collider2D* c : orphans)
        DestroyFixtures(c);
    world->DestroyBody(rb->body);
    rb->body = nullptr;
    if (rb->worldIndex >= 0) {
        size_t i = static_cast<size_t>(rb->worldIndex);
        bodies[i] = bodies.back();
        bodies[i]->worldIndex = static_cast<int>(i);
        bodies.pop_back();
        rb->worldIndex = -1;
    }
    std::erase(moving, rb);
    std::erase(moveRequests, rb);
    std::erase(fullKinematic, rb);
    // Colliders that stay (only the body went) fall back to the next body up, or stand on their own.
    if (!rehome)
        return;
    for (Collider2D* c : orphans)
        if (c->attached)
            BuildFixtures(c);
}

void PhysicsWorld::OnBodyEnabled(Rigidbody2D* rb) {
    if (!rb->body || Locked())
        return;
    ApplyBodyFields(rb);
    rb->body->SetEnabled(rb->simulated);
    // The transform may have moved while the body was off.
    TeleportBody(rb);
    CheckBodyScale(rb);
}

void PhysicsWorld::OnBodyDisabled(Rigidbody2D* rb) {
    if (!rb->body || Locked())
        return;
    rb->body->SetEnabled(false);
}

void PhysicsWorld::ApplyBodyFields(Rigidbody2D* rb) {
    b2Body* b = rb->body;
    if (!b)
        return;
    bool massDirty = false;
    if (rb->bodyType != rb->appliedType) {
        rb->appliedType = rb->bodyType;
        b->SetType(ToB2(rb->bodyType));
        massDirty = true;
    }
    if (rb->gravityScale != rb->appliedGravityScale) {
        rb->appliedGravityScale = rb->gravityScale;
        b->SetGravityScale(rb->gravityScale);
    }
    if (rb->freezeRotation != rb->appliedFreezeRotation) {
        rb->appliedFreezeRotation = rb->freezeRotation;
        b->SetFixedRotation(rb->freezeRotation);
        massDirty = true;
    }
    if (rb->linearDrag != rb->appliedLinearDrag) {
        rb->appliedLinearDrag = rb->linearDrag;
        b->SetLinearDamping(rb->linearDrag);
    }
    if (rb->angularDrag != rb->appliedAngularDrag) {
        rb->appliedAngularDrag = rb->angularDrag;
        b->SetAngularDamping(rb->angularDrag);
    }
    if (rb->mass != rb->appliedMass) {
        rb->appliedMass = rb->mass;
        if (!(rb->mass > 0.0f))
            Log::Warning("Rigidbody2D on '" + ObjectPath(rb->gameObject()) + "': mass " +
                         std::to_string(rb->mass) + " is not positive; it weighs 0.0001 kg");
        massDirty = true;
    }
    if (rb->simulated != rb->appliedSimulated) {
        rb->appliedSimulated = rb->simulated;
        bool on = rb->simulated && rb->isActiveAndEnabled();
        if (on != b->IsEnabled()) {
            b->SetEnabled(on);
            if (on)
                TeleportBody(rb);
        }
    }
    NoteAppliedNaN(rb);
    if (massDirty)
        ApplyMass(rb);
}

void PhysicsWorld::NoteAppliedNaN(Rigidbody2D* rb) {
    rb->appliedNaN = std::isnan(rb->appliedMass) || std::isnan(rb->appliedGravityScale) ||
                     std::isnan(rb->appliedLinearDrag) || std::isnan(rb->appliedAngularDrag);
}

void PhysicsWorld::NoteBuiltNaN(Collider2D* c) {
    c->builtNaN = std::isnan(c->builtOffset.x) || std::isnan(c->builtOffset.y) ||
                  std::isnan(c->builtFriction) || std::isnan(c->builtBounciness);
}

void PhysicsWorld::ApplyMass(Rigidbody2D* rb) {
    b2Body* b = rb->body;
    if (!b || b->GetType() != b2_dynamicBody)
        return;
    // The body weighs what its mass field says, whatever the colliders' areas; the solid pieces only give
    // the centre and the spread of the mass.
    float mass = rb->mass > 1e-4f && std::isfinite(rb->mass) ? rb->mass : 1e-4f;
    float solid = 0.0f;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor())
            continue;
        b2MassData fm;
        f->GetMassData(&fm);
        solid += fm.mass;
    }
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    if (solid > 0.0f) {
        float k = mass / md.mass;
        md.mass = mass;
        md.I *= k;
    } else {
        md.mass = mass;
        md.center.SetZero();
        md.I = 0.0f;
    }
    b->SetMassData(&md);
}

bool PhysicsWorld::TeleportBody(Rigidbody2D* rb) {
    return TeleportBody(rb, KeyOf(TransformOf(rb)));
}

bool PhysicsWorld::TeleportBody(Rigidbody2D* rb, const PoseKey& key) {
    bool changed = !(key == rb->syncedKey);
    rb->syncedKey = key;
    float degrees = 0.0f;
    Vec2 pose = WorldPose(TransformOf(rb), degrees);
    PlaceBody(rb, pose, degrees);
    return changed;
}

[[gnu::always_inline]] inline void PhysicsWorld::PlaceBody(Rigidbody2D* rb, Vec2 pose, float degrees) {
    // x * 0 is 0 for a finite x, NaN for infinity and NaN: the sum is NaN exactly when one is not finite.
    const float zero = pose.x * 0.0f + pose.y * 0.0f + degrees * 0.0f;
    if (zero != zero) {
        // Box2D's trees cannot hold a body at NaN or infinity; the body waits where it was.
        Log::Error("Rigidbody2D on '" + ObjectPath(rb->gameObject()) +
                   "': its transform is not at a finite position; the body stays where it was");
        return;
    }
    b2Vec2 p = ToB2(pose);
    float a = degrees * Mathf::Deg2Rad;
    const b2Vec2& cur = rb->body->GetPosition();
    if (p.x != cur.x || p.y != cur.y || a != rb->body->GetAngle())
        rb->body->SetTransform(p, a);
}

void PhysicsWorld::CheckBodyScale(Rigidbody2D* rb) {
    Vec2 s = TransformOf(rb)->lossyScale();
    if (s == rb->builtScale)
        return;
    rb->builtScale = s;
    RebuildCollidersOf(rb);
}

void PhysicsWorld::RebuildCollidersOf(Rigidbody2D* rb) {
    std::vector<Collider2D*> list = rb->colliders;
    for (Collider2D* c : list) {
        DestroyFixtures(c);
        BuildFixtures(c);
    }
}

[[gnu::always_inline]] inline void PhysicsWorld::RecordPreStepPose(Rigidbody2D* rb) {
    const b2Vec2& p = rb->body->GetPosition();
    rb->preStepX = p.x;
    rb->preStepY = p.y;
    rb->preStepAngle = rb->body->GetAngle();
}

// ---------------------------------------------------------------------------------------------------------
// Colliders
// ---------------------------------------------------------------------------------------------------------

Rigidbody2D* PhysicsWorld::FindOwnerBody(const Collider2D* c) const {
    for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
                if (rb->body && !rb->destroying && rb->ownerWorld == this)
                    return rb;
    return nullptr;
}

void PhysicsWorld::AttachCollider(Collider2D* c) {
    if (c->attached || Locked())
        return;
    c->attached = true;
    c->ownerWorld = this;
    c->world = weak_from_this();
    c->worldIndex = static_cast<int>(colliders.size());
    colliders.push_back(c);
    BuildFixtures(c);
}

void PhysicsWorld::DetachCollider(Collider2D* c) {
    if (!c->attached || Locked())
        return;
    DestroyFixtures(c);
    c->attached = false;
    if (c->worldIndex >= 0) {
        size_t i = static_cast<size_t>(c->worldIndex);
        colliders[i] = colliders.back();
        colliders[i]->worldIndex = static_cast<int>(i);
        colliders.pop_back();
        c->worldIndex = -1;
    }
}

void PhysicsWorld::BuildFixtures(Collider2D* c) {
    Transform* ct = c->transform();
    GameObject* go = c->gameObject();
    if (!ct || !go)
        return;
    Rigidbody2D* rb = FindOwnerBody(c);
    b2Body* body = nullptr;
    const Transform* frameTransform = nullptr;
    if (rb) {
        if (c->staticBody) {
            world->DestroyBody(c->staticBody);
            c->staticBody = nullptr;
        }
        body = rb->body;
        frameTransform = rb->transform();
        rb->colliders.push_back(c);
    } else {
        Vec2 at = WorldPosition(ct);
        float a = ct->rotation() * Mathf::Deg2Rad;
        if (!Finite(at) || !std::isfinite(a)) {
            Log::Error(TypeName(*c) + " on '" + ObjectPath(go) +
                       "': its transform is not at a finite position; it stands at the origin");
            at = {};
            a = 0.0f;
        }
        b2Vec2 p = ToB2(at);
        if (!c->staticBody) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = p;
            def.angle = a;
            c->staticBody = world->CreateBody(&def);
        } else {
            c->staticBody->SetTransform(p, a);
        }
        body = c->staticBody;
        frameTransform = ct;
    }
    c->attachedTo = rb;
    c->builtLayer = ClampLayer(go->layer);
    c->chainKey = rb ? ChainKey(ct, rb->transform()) : 0u;
    c->onBodyObject = rb && rb->gameObject() == go;
    c->syncedKey = KeyOf(ct);
    c->builtScale = ct->lossyScale();
    c->builtOffset = c->offset;
    c->builtTrigger = c->isTrigger;
    c->builtFriction = c->friction;
    c->builtBounciness = c->bounciness;
    NoteBuiltNaN(c);
    c->RememberShapeFields();

    std::vector<ColliderShape> shapes;
    std::string problem;
    bool ok = c->BuildShapes(MakeFrame(ct, frameTransform), shapes, problem);
    if (problem != c->lastProblem) {
        if (!problem.empty())
            Log::Warning(TypeName(*c) + " on '" + ObjectPath(go) + "': " + problem +
                         (ok ? "" : "; it touches nothing until that changes"));
        c->lastProblem = problem;
    }
    for (const ColliderShape& s : shapes) {
        b2FixtureDef fd;
        fd.isSensor = c->isTrigger;
        fd.friction = c->friction;
        fd.restitution = c->bounciness;
        fd.density = c->isTrigger ? 0.0f : 1.0f;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
        b2CircleShape circle;
        b2PolygonShape polygon;
        if (s.circle) {
            circle.m_p = ToB2(s.center);
            circle.m_radius = s.radius;
            fd.shape = &circle;
        } else {
            b2Vec2 pts[b2_maxPolygonVertices];
            int n = std::min(static_cast<int>(s.points.size()), static_cast<int>(b2_maxPolygonVertices));
            for (int i = 0; i < n; ++i)
                pts[i] = ToB2(s.points[static_cast<size_t>(i)]);
            polygon.Set(pts, n);
            fd.shape = &polygon;
        }
        c->fixtures.push_back(body->CreateFixture(&fd));
    }
    if (rb)
        ApplyMass(rb);
}

void PhysicsWorld::DestroyFixtures(Collider2D* c) {
    for (b2Fixture* f : c->fixtures)
        f->GetBody()->DestroyFixture(f);
    c->fixtures.clear();
    if (c->staticBody) {
        world->DestroyBody(c->staticBody);
        c->staticBody = nullptr;
    }
    if (Rigidbody2D* rb = c->attachedTo) {
        std::erase(rb->colliders, c);
        ApplyMass(rb);
    }
    c->attachedTo = nullptr;
}

void PhysicsWorld::RefilterAll() {
    for (Collider2D* c : colliders)
        for (b2Fixture* f : c->fixtures)
            f->Refilter();
}

// ---------------------------------------------------------------------------------------------------------
// Keeping transforms and bodies in step
// ---------------------------------------------------------------------------------------------------------

[[gnu::always_inline]] inline void PhysicsWorld::SyncBody(Rigidbody2D* rb, KeyTaker& keys) {
    // Equal bits mean equal values unless a value is NaN; anything else is compared field by field.
    if (!SameBits<kBodyFieldsMask>(&rb->bodyType, &rb->appliedType) || rb->appliedNaN) {
        if (rb->bodyType != rb->appliedType || rb->mass != rb->appliedMass ||
            rb->gravityScale != rb->appliedGravityScale || rb->freezeRotation != rb->appliedFreezeRotation ||
            rb->simulated != rb->appliedSimulated || rb->linearDrag != rb->appliedLinearDrag ||
            rb->angularDrag != rb->appliedAngularDrag)
            ApplyBodyFields(rb);
    }
    if (!rb->body->IsEnabled())
        return;
    PoseKey key = keys(TransformOf(rb));
    if (!(key == rb->syncedKey)) {
        TeleportBody(rb, key);
        CheckBodyScale(rb);
    }
}

[[gnu::always_inline]] inline void PhysicsWorld::SyncCollider(Collider2D* c) {
    GameObject* go = c->gameObject();
    // A new shape means new fixtures (and a fresh enter with whatever they touch); surface values do not.
    bool rebuild = c->ShapeFieldsChanged();
    // Equal bits mean equal values unless a value is NaN; anything else is compared field by field.
    if (!SameBits<kColliderFieldsMask>(&c->offset, &c->builtOffset) || c->builtNaN) {
        rebuild = rebuild || c->offset != c->builtOffset || c->isTrigger != c->builtTrigger;
        if (c->friction != c->builtFriction || c->bounciness != c->builtBounciness) {
            c->builtFriction = c->friction;
            c->builtBounciness = c->bounciness;
            NoteBuiltNaN(c);
            for (b2Fixture* f : c->fixtures) {
                f->SetFriction(c->friction);
                f->SetRestitution(c->bounciness);
            }
        }
    }
    if (!rebuild) {
        if (Rigidbody2D* rb = c->attachedTo) {
            // Moved, scaled or re-parented below its body (a scaled view, a child put elsewhere).
            // On the body's own object nothing lies between them (the key of no levels, 0, is kept).
            if (!c->onBodyObject && ChainKey(TransformOf(c), TransformOf(rb)) != c->chainKey)
                rebuild = true;
        } else {
            const Transform* ct = TransformOf(c);
            PoseKey key = KeyOf(ct);
            if (!(key == c->syncedKey)) {
                if (FindOwnerBody(c) || ct->lossyScale() != c->builtScale) {
                    rebuild = true;
                } else {
                    Vec2 at = WorldPosition(ct);
                    float a = ct->rotation() * Mathf::Deg2Rad;
                    if (c->staticBody && Finite(at) && std::isfinite(a))
                        c->staticBody->SetTransform(ToB2(at), a);
                    c->syncedKey = key;
                }
            }
        }
    }
    if (rebuild) {
        DestroyFixtures(c);
        BuildFixtures(c);
        return;
    }
    // The built layer is a clamped one: a layer equal to it clamps to itself.
    if (go->layer != c->builtLayer) {
        int layer = ClampLayer(go->layer);
        if (layer != c->builtLayer) {
            c->builtLayer = layer;
            for (b2Fixture* f : c->fixtures)
                f->Refilter();
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    if (Locked())
        return;
    SyncAll(false);
}

void PhysicsWorld::SyncAll(bool recordPoses) {
    // The blocks SyncBody and SyncCollider compare a word at a time (see the masks) lie alike, and the
    // write-back takes a body's position before the step as one word.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define BG_SAME_PLACE(T, a, b, from, to)                                                                     \
    static_assert(offsetof(T, a) - offsetof(T, from) == offsetof(T, b) - offsetof(T, to))
    BG_SAME_PLACE(Rigidbody2D, mass, appliedMass, bodyType, appliedType);
    BG_SAME_PLACE(Rigidbody2D, gravityScale, appliedGravityScale, bodyType, appliedType);
    BG_SAME_PLACE(Rigidbody2D, freezeRotation, appliedFreezeRotation, bodyType, appliedType);
    BG_SAME_PLACE(Rigidbody2D, simulated, appliedSimulated, bodyType, appliedType);
    BG_SAME_PLACE(Rigidbody2D, linearDrag, appliedLinearDrag, bodyType, appliedType);
    BG_SAME_PLACE(Rigidbody2D, angularDrag, appliedAngularDrag, bodyType, appliedType);
    static_assert(offsetof(Rigidbody2D, gravityScale) - offsetof(Rigidbody2D, bodyType) == 8 &&
                  offsetof(Rigidbody2D, freezeRotation) - offsetof(Rigidbody2D, bodyType) == 12 &&
                  offsetof(Rigidbody2D, simulated) - offsetof(Rigidbody2D, bodyType) == 14 &&
                  offsetof(Rigidbody2D, angularDrag) - offsetof(Rigidbody2D, bodyType) == 20 &&
                  sizeof(RigidbodyType2D) == 4);
    static_assert(offsetof(Rigidbody2D, appliedType) + 24 <= sizeof(Rigidbody2D));
    static_assert(offsetof(Rigidbody2D, preStepY) - offsetof(Rigidbody2D, preStepX) == 4 &&
                  offsetof(b2Vec2, y) - offsetof(b2Vec2, x) == 4 && sizeof(b2Vec2) == 8);
    BG_SAME_PLACE(Collider2D, isTrigger, builtTrigger, offset, builtOffset);
    BG_SAME_PLACE(Collider2D, friction, builtFriction, offset, builtOffset);
    BG_SAME_PLACE(Collider2D, bounciness, builtBounciness, offset, builtOffset);
    static_assert(offsetof(Collider2D, isTrigger) - offsetof(Collider2D, offset) == 8 &&
                  offsetof(Collider2D, friction) - offsetof(Collider2D, offset) == 12 &&
                  offsetof(Collider2D, bounciness) - offsetof(Collider2D, offset) == 16 && sizeof(Vec2) == 8);
    static_assert(offsetof(Collider2D, offset) + 24 <= sizeof(Collider2D) &&
                  offsetof(Collider2D, builtOffset) + 24 <= sizeof(Collider2D));
#undef BG_SAME_PLACE
#pragma GCC diagnostic pop
    // Bodies first: a body's new scale rebuilds its colliders before they are looked at. A collider's sync
    // never moves a body (new fixtures or mass leave its origin and angle), so the pose before the step
    // can be taken with the body's own sync.
    // Nothing in a body's sync moves a transform, so the keys can share their parents' stamps.
    // The full-kinematic bodies are listed on the way for the contact search after the step (no body comes or
    // goes in between).
    KeyTaker keys;
    fullKinematic.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody2D* rb = bodies[i];
        SyncBody(rb, keys);
        if (recordPoses)
            RecordPreStepPose(rb);
        if (rb->useFullKinematicContacts)
            fullKinematic.push_back(rb);
    }
    for (size_t i = 0; i < colliders.size(); ++i)
        SyncCollider(colliders[i]);
}

void PhysicsWorld::RequestMove(Rigidbody2D* rb) {
    if (rb->body && rb->ownerWorld == this && !rb->movePositionPending && !rb->moveRotationPending)
        moveRequests.push_back(rb);
}

void PhysicsWorld::ApplyMoves(float seconds) {
    moving.clear();
    if (moveRequests.empty())
        return;
    // In the order of the body list, as if every body were looked at (a teleport's order shapes Box2D's
    // pair search).
    std::sort(moveRequests.begin(), moveRequests.end(),
              [](const Rigidbody2D* x, const Rigidbody2D* y) { return x->worldIndex < y->worldIndex; });
    for (Rigidbody2D* rb : moveRequests) {
        if (!rb->movePositionPending && !rb->moveRotationPending)
            continue;
        b2Body* b = rb->body;
        if (!b->IsEnabled() || b->GetType() == b2_staticBody) {
            rb->movePositionPending = rb->moveRotationPending = false;
            continue;
        }
        rb->savedVelocity = FromB2(b->GetLinearVelocity());
        rb->savedAngularVelocity = b->GetAngularVelocity();
        bool teleport = false;
        bool still = true;
        b2Vec2 target = b->GetPosition();
        float angle = b->GetAngle();
        if (rb->movePositionPending) {
            b2Vec2 delta = ToB2(rb->moveTarget) - b->GetPosition();
            still = still && delta.x == 0.0f && delta.y == 0.0f;
            // Box2D clamps one step's travel; a longer move arrives by teleport instead of falling short.
            if (delta.LengthSquared() >= 0.99f * b2_maxTranslationSquared) {
                teleport = true;
                target = ToB2(rb->moveTarget);
            } else {
                b->SetLinearVelocity((1.0f / seconds) * delta);
            }
        }
        if (rb->moveRotationPending) {
            float delta = rb->moveAngle * Mathf::Deg2Rad - b->GetAngle();
            delta = std::remainder(delta, 2.0f * b2_pi);
            still = still && delta == 0.0f;
            if (std::fabs(delta) >= 0.99f * b2_maxRotation) {
                teleport = true;
                angle = b->GetAngle() + delta;
            } else {
                b->SetAngularVelocity(delta / seconds);
            }
        }
        if (teleport)
            b->SetTransform(target, angle);
        // A kinematic body asked to stay where it is may go on sleeping: an awake one is an island of its
        // own in every step (a protector the finger holds still).
        if (!still || b->GetType() != b2_kinematicBody)
            b->SetAwake(true);
        moving.push_back(rb);
    }
    moveRequests.clear();
}

void PhysicsWorld::RestoreMoves() {
    for (Rigidbody2D* rb : moving) {
        if (!rb->body)
            continue;
        if (rb->movePositionPending)
            rb->body->SetLinearVelocity(ToB2(rb->savedVelocity));
        if (rb->moveRotationPending)
            rb->body->SetAngularVelocity(rb->savedAngularVelocity);
        rb->movePositionPending = rb->moveRotationPending = false;
    }
    moving.clear();
}

void PhysicsWorld::WriteBack() {
    scratchMoved.clear();
    scratchStill.clear();
    std::uint64_t order = 0;
    for (Rigidbody2D* rb : bodies) {
        b2Body* b = rb->body;
        if (!b->IsEnabled())
            continue;
        const b2Vec2& p = b->GetPosition();
        // Where the position's bits are the ones taken before the step, its values compare equal or are NaN
        // (which counts as not moved as well): the position is compared value by value only when they differ.
        if (b->GetType() == b2_staticBody ||
            ((Word(&p, 0) == Word(&rb->preStepX, 0) || (p.x == rb->preStepX && p.y == rb->preStepY)) &&
             b->GetAngle() == rb->preStepAngle) ||
            !std::isfinite(p.x) || !std::isfinite(p.y)) {
            scratchStill.push_back(rb); // in the body list's order
            continue;
        }
        int depth = 0;
        for (const GameObject* g = rb->gameObject()->parentObject(); g; g = g->parentObject())
            ++depth;
        // Depth first, then the order in the body list, so the sort is stable without a buffer.
        scratchMoved.emplace_back((static_cast<std::uint64_t>(depth) << 32) | order++, rb);
    }
    // Parents first, so each child's local pose is taken against its parent's new pose.
    std::sort(scratchMoved.begin(), scratchMoved.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    WorldPoseWriter writer;
    for (auto& [rank, rb] : scratchMoved) {
        float angle = rb->body->GetAngle();
        writer.Set(TransformOf(rb), FromB2(rb->body->GetPosition()), angle * Mathf::Rad2Deg,
                   angle != rb->preStepAngle, rank >> 32);
    }
    // No transform moves from here on.
    KeyTaker keys;
    for (auto& [rank, rb] : scratchMoved)
        rb->syncedKey = keys(TransformOf(rb));
    // Bodies the step left in place ride along with a parent that moved (an obstacle on its stage). The
    // levels above each parent are read once.
    ParentLevels& above = *parentLevels;
    above.Reset();
    for (Rigidbody2D* rb : scratchStill) {
        const Transform* t = TransformOf(rb);
        PoseKey key = keys(t);
        if (key == rb->syncedKey)
            continue;
        rb->syncedKey = key;
        float degrees = 0.0f;
        Vec2 pose = above.Pose(t, key.parent, degrees);
        PlaceBody(rb, pose, degrees);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Contacts
// ---------------------------------------------------------------------------------------------------------

void PhysicsWorld::OnBeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (touchingPairs[PairKey(a, b)]++ > 0)
        return; // another piece of the same pair already touches
    ContactEvent e;
    e.a = a;
    e.b = b;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    e.velocityA = FromB2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = FromB2(fb->GetBody()->GetLinearVelocity());
    if (!e.trigger) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        e.normal = FromB2(wm.normal);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = FromB2(wm.points[i]);
            e.separations[i] = wm.separations[i];
        }
    }
    events.push_back(e);
}

void PhysicsWorld::OnEndContact(b2Contact* contact) {
    auto it =
        touchingPairs.find(PairKey(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB())));
    if (it != touchingPairs.end() && --it->second <= 0)
        touchingPairs.erase(it);
}

bool PhysicsWorld::FoundBefore(size_t end, std::uint64_t key) const {
    for (size_t i = 0; i < end; ++i)
        if (scratchPairs[i].key == key)
            return true;
    return false;
}

void PhysicsWorld::QueryKinematic(Collider2D* c, b2Fixture* f) {
    KinematicQuery q(c, f, scratchPairs);
    world->QueryAABB(&q, f->GetAABB(0));
}

void PhysicsWorld::FindKinematicContacts() {
    scratchPairs.clear();
    if (!kinematicBoxes)
        kinematicBoxes = std::make_unique<KinematicBoxes>();
    // Gathering the boxes costs a little for every body and collider, a tree query a good deal for each
    // full-kinematic fixture: a world with only a few of those (a lone balloon) asks the tree. Either way
    // finds the same pairs, so last step's count is good enough to choose by.
    KinematicBoxes& boxes = *kinematicBoxes;
    if (boxes.lastProbeCount * 24 >= bodies.size() + colliders.size() &&
        boxes.Gather(bodies, colliders, world->GetContactManager().m_broadPhase)) {
        boxes.lastProbeCount = boxes.probes.size();
        boxes.Sort();
        const auto& candidates = boxes.candidates;
        for (size_t n = 0; n < boxes.probes.size(); ++n) {
            const KinematicBoxes::Probe& probe = boxes.probes[n];
            size_t first = scratchPairs.size();
            bool twice = false;
            const b2Vec2 lo = probe.box.lowerBound, hi = probe.box.upperBound;
            // No box that starts lower than the tallest one's height below this one can reach it (a
            // thousandth more, against rounding). The boxes from there up to this one's top are tested.
            const double from = static_cast<double>(lo.y) - boxes.tallest - 1e-3;
            auto it = std::lower_bound(
                candidates.begin(), candidates.end(), from,
                [](const KinematicBoxes::Candidate& c, double v) { return static_cast<double>(c.lowY) < v; });
            for (; it != candidates.end(); ++it) {
                // The broad phase's own test of a leaf's fat box against a query box (b2TestOverlap). The
                // boxes further on start even higher.
                const KinematicBoxes::Candidate& c = *it;
                if (c.lowY - hi.y > 0.0f)
                    break;
                if (lo.y - c.highY > 0.0f || lo.x - c.highX > 0.0f || c.lowX - hi.x > 0.0f)
                    continue;
                // Two full-kinematic fixtures: when an earlier probe found the pair, this probe's entries for
                // it are dropped below anyway (the first entry of a pair counts), so it is not tested again.
                const bool earlierProbe = c.probe != 0 && c.probe <= n;
                if (earlierProbe && FoundBefore(first, PairKey(probe.collider, ColliderOf(c.fixture))))
                    continue;
                size_t before = scratchPairs.size();
                KinematicQuery::Consider(probe.collider, probe.fixture, c.fixture, scratchPairs);
                for (size_t j = first; j < before && scratchPairs.size() > before; ++j)
                    twice = twice || scratchPairs[j].b == scratchPairs.back().b;
            }
            if (twice) {
                // Two pieces of one collider touch this fixture: which of them is reported depends on the
                // order the broad phase's tree finds them in, so ask the tree.
                scratchPairs.erase(scratchPairs.begin() + static_cast<std::ptrdiff_t>(first),
                                   scratchPairs.end());
                QueryKinematic(probe.collider, probe.fixture);
            }
        }
    } else {
        boxes.lastProbeCount = 0;
        for (Rigidbody2D* rb : fullKinematic) {
            b2Body* b = rb->body;
            if (!b->IsEnabled() || b->GetType() != b2_kinematicBody)
                continue;
            for (Collider2D* c : rb->colliders)
                for (b2Fixture* f : c->fixtures) {
                    QueryKinematic(c, f);
                    ++boxes.lastProbeCount;
                }
        }
    }
    if (scratchPairs.empty() && kinematicTouching.empty())
        return;
    std::stable_sort(scratchPairs.begin(), scratchPairs.end(),
                     [](const KinematicPair& x, const KinematicPair& y) { return x.key < y.key; });
    scratchKeys.clear();
    for (const KinematicPair& p : scratchPairs) {
        if (!scratchKeys.empty() && scratchKeys.back() == p.key)
            continue; // several pieces, or both sides
        scratchKeys.push_back(p.key);
        if (std::binary_search(kinematicTouching.begin(), kinematicTouching.end(), p.key))
            continue;
        ContactEvent e;
        e.a = p.a;
        e.b = p.b;
        e.trigger = p.fa->IsSensor() || p.fb->IsSensor();
        e.velocityA = FromB2(p.fa->GetBody()->GetLinearVelocity());
        e.velocityB = FromB2(p.fb->GetBody()->GetLinearVelocity());
        if (!e.trigger) {
            b2WorldManifold wm;
            int points = 0;
            Touching(p.fa, p.fb, &wm, points);
            e.pointCount = std::min(points, 2);
            e.normal = FromB2(wm.normal);
            for (int i = 0; i < e.pointCount; ++i) {
                e.points[i] = FromB2(wm.points[i]);
                e.separations[i] = wm.separations[i];
            }
        }
        events.push_back(e);
    }
    kinematicTouching.swap(scratchKeys);
}

bool PhysicsWorld::IsSilent(const Collider2D* c) const {
    if (c->destroyed || c->destroyRequested || !c->isActiveAndEnabled())
        return true;
    for (const GameObject* g = c->gameObject(); g; g = g->parentObject())
        if (g->destroyRequested())
            return true;
    return false;
}

void PhysicsWorld::DeliverSide(const ContactEvent& e, bool sideA) {
    const Handle<Collider2D>& selfHandle = sideA ? e.a : e.b;
    const Handle<Collider2D>& otherHandle = sideA ? e.b : e.a;
    Collider2D* self = selfHandle.Get();
    if (!self || !otherHandle.Get() || IsSilent(self))
        return;

    GameObject* receivers[2] = {self->gameObject(), nullptr};
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != receivers[0])
        receivers[1] = rb->gameObject();

    for (GameObject* target : receivers) {
        if (!target)
            continue;
        Handle<GameObject> targetHandle(target);
        std::vector<Handle<Component>> comps;
        comps.reserve(target->components().size());
        for (auto& comp : target->components())
            comps.emplace_back(comp.get());
        for (auto& h : comps) {
            // Earlier callbacks may have destroyed, disabled or marked either side: look again every time.
            self = selfHandle.Get();
            Collider2D* other = otherHandle.Get();
            if (!self || !other || !targetHandle || IsSilent(self))
                return;
            Component* comp = h.Get();
            if (!comp || comp->destroyed || comp->destroyRequested)
                continue;
            if (e.trigger) {
                Guarded(comp, "OnTriggerEnter2D", [comp, other] { comp->OnTriggerEnter2D(other); });
                continue;
            }
            Collision2D col;
            Rigidbody2D* otherRb = other->attachedRigidbody();
            col.collider = other;
            col.rigidbody = otherRb;
            col.gameObject = otherRb ? otherRb->gameObject() : other->gameObject();
            col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
            col.otherCollider = self;
            col.otherRigidbody = self->attachedRigidbody();
            Vec2 vSelf = sideA ? e.velocityA : e.velocityB;
            Vec2 vOther = sideA ? e.velocityB : e.velocityA;
            col.relativeVelocity = vOther - vSelf;
            col.contactCount = e.pointCount;
            Vec2 normal = sideA ? -e.normal : e.normal; // towards this side
            for (int i = 0; i < e.pointCount; ++i)
                col.contacts[static_cast<size_t>(i)] = {e.points[i], normal, e.separations[i]};
            Guarded(comp, "OnCollisionEnter2D", [comp, &col] { comp->OnCollisionEnter2D(col); });
        }
    }
}

void PhysicsWorld::Deliver() {
    if (events.empty())
        return;
    std::vector<ContactEvent> batch;
    batch.swap(events);
    for (const ContactEvent& e : batch) {
        DeliverSide(e, true);
        DeliverSide(e, false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The step and queries
// ---------------------------------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || Locked())
        return;
    // Poses before the moves, so a move that arrives by teleport still counts as moved by the step.
    SyncAll(true);
    ApplyMoves(seconds);
    world->Step(seconds, velocityIterations, positionIterations);
    RestoreMoves();
    WriteBack();
    FindKinematicContacts();
    Deliver();
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 point, float radius, int layerMask) {
    std::vector<Collider2D*> hits;
    if (!(radius >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.y) || Locked())
        return hits;
    SyncTransforms();
    b2AABB box;
    box.lowerBound = {point.x - radius, point.y - radius};
    box.upperBound = {point.x + radius, point.y + radius};
    OverlapQuery q(ToB2(point), radius, layerMask, hits);
    world->QueryAABB(&q, box);
    std::sort(hits.begin(), hits.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->seq < b->seq; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return hits;
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 point, float radius, int layerMask) {
    auto hits = OverlapCircleAll(point, radius, layerMask);
    return hits.empty() ? nullptr : hits.front();
}

} // namespace eng

// Box2D times every step and every awake island of it for b2World::GetProfile(), which this game never reads,
// and each of its timers reads the wall clock: about a hundred clock reads a frame, over a tenth of a level's
// run. The library calls its timer through the dynamic linker, so these definitions, linked into every
// program that steps a world (this file always is), stand in for its own: a step reads no clock and every
// profile figure reads zero. Nothing in a step depends on the figures, so the simulation is the same.
b2Timer::b2Timer() {
    Reset();
}

void b2Timer::Reset() {
    m_start_sec = 0;
    m_start_usec = 0;
}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
