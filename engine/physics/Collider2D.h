#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/physics/PoseKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsWorld;
class Rigidbody2D;

/// One convex piece of a collider in its body's frame (world units, no scale), as handed to the physics
/// engine: a circle, or a convex polygon of 3 to 8 points.
struct ColliderShape {
    bool circle = false;
    Vec2 center{};
    float radius = 0.0f;
    std::vector<Vec2> points;
};

/// Maps a point of the collider's local space to its body's frame: origin + axisX * x + axisY * y.
/// radiusScale is the larger of the collider's two world scales (circles stay round).
struct ColliderFrame {
    Vec2 origin{};
    Vec2 axisX{1.0f, 0.0f};
    Vec2 axisY{0.0f, 1.0f};
    float radiusScale = 1.0f;

    Vec2 Map(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
};

/// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or above it; with
/// none, it stands still on a static body of its own. Its shape follows the object's scale and its pose
/// relative to the body; the object's layer picks its row of the collision matrix.
///
/// Contacts reach OnCollisionEnter2D / OnTriggerEnter2D of every component on the collider's object and, when
/// the body sits on another object, on the body's object as well, once per touching pair, after the step.
class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    /// Shape offset in the object's local space.
    Vec2 offset{};
    /// A trigger reports OnTriggerEnter2D and pushes nothing.
    bool isTrigger = false;
    /// Coulomb friction (0..1, default 0.4) and restitution (0 = no bounce).
    float friction = 0.4f;
    float bounciness = 0.0f;

    /// The body this collider is attached to, or null when it stands on its own static body.
    Rigidbody2D* attachedRigidbody() const { return attachedTo; }
    /// The world-space box around the collider's shapes (empty when it has none, e.g. while disabled).
    Rect bounds() const;
    /// True when the collider has at least one shape in the simulation.
    bool HasShapes() const { return !fixtures.empty(); }
    /// Creation order number: the overlap query returns the earliest-created collider when several match.
    std::uint32_t sequence() const { return seq; }

    /// Builds this collider's shapes in body space. Returns false (with `problem` set) when the shape is
    /// degenerate and takes part in nothing.
    virtual bool BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                             std::string& problem) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// True when a shape field (radius, size, points...) differs from what the shapes were built from.
    virtual bool ShapeFieldsChanged() const = 0;
    /// Remembers the shape fields the shapes are built from.
    virtual void RememberShapeFields() = 0;
    /// Splits a body-space outline into convex pieces and appends them to `out`. Returns false (with
    /// `problem` set, nothing appended) when the outline can't be split.
    static bool AddPolygonPieces(const std::vector<Vec2>& outline, std::vector<ColliderShape>& out,
                                 std::string& problem);

private:
    friend class PhysicsWorld;

    std::uint32_t seq;
    std::weak_ptr<PhysicsWorld> world;
    PhysicsWorld* ownerWorld = nullptr;
    int worldIndex = -1;
    bool attached = false;
    Rigidbody2D* attachedTo = nullptr;
    b2Body* staticBody = nullptr;
    std::vector<b2Fixture*> fixtures;

    // What the fixtures were built from.
    int builtLayer = -1;
    unsigned chainKey = 0;
    /// Attached to the body on its own object (no levels lie between them).
    bool onBodyObject = false;
    PoseKey syncedKey;
    Vec2 builtScale{1.0f, 1.0f};
    // Laid out as the public fields from offset to bounciness are, so the sync compares the two blocks a word
    // at a time.
    Vec2 builtOffset{};
    bool builtTrigger = false;
    float builtFriction = 0.4f;
    float builtBounciness = 0.0f;
    /// A float built from is NaN: it never compares equal, so equal bits do not mean "nothing changed".
    bool builtNaN = false;
    std::string lastProblem;
};

} // namespace eng
