#pragma once

#include "engine/math/Vec2.h"

#include <array>

namespace eng {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

/// One point where two colliders touch.
struct ContactPoint2D {
    /// World position of the contact.
    Vec2 point{};
    /// Unit normal pointing from the other collider towards this one (the way this side is pushed).
    Vec2 normal{};
    /// Distance between the shapes at the point; negative when they overlap.
    float separation = 0.0f;
};

/// What OnCollisionEnter2D receives, seen from the receiving side. Pointers are valid during the call only.
struct Collision2D {
    /// The other side's body object, or its collider's object when it has no body.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// The other side's collider and body (null for a collider without a body).
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    /// This side's collider and body.
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    /// The other body's velocity minus this body's, world units per second, as the contact began.
    Vec2 relativeVelocity{};
    /// Number of valid entries in `contacts` (0 to 2).
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    const ContactPoint2D& GetContact(int index) const {
        return contacts[static_cast<size_t>(index < 0 ? 0 : (index > 1 ? 1 : index))];
    }
};

} // namespace eng
