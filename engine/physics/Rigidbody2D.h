#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Vec2.h"
#include "engine/physics/PoseKey.h"

#include <memory>
#include <vector>

class b2Body;

namespace eng {

class Collider2D;
class PhysicsWorld;

/// How a body moves: Dynamic bodies are moved by forces, gravity and contacts; Kinematic bodies move only by
/// their velocity (or MovePosition) and push dynamic ones; Static bodies never move in the step.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// Force adds force / mass x step to the velocity in the next step; Impulse adds impulse / mass at once.
enum class ForceMode2D { Force, Impulse };

template <> struct EnumNames<RigidbodyType2D> {
    static const std::vector<std::pair<RigidbodyType2D, const char*>>* Names() {
        static const std::vector<std::pair<RigidbodyType2D, const char*>> names = {
            {RigidbodyType2D::Dynamic, "Dynamic"},
            {RigidbodyType2D::Kinematic, "Kinematic"},
            {RigidbodyType2D::Static, "Static"}};
        return &names;
    }
};

/// A 2D rigid body. Its colliders are the Collider2D components on its object and below it (down to the next
/// object with a body of its own). The body exists from Awake; a disabled component or an inactive object
/// takes it out of the simulation.
///
/// Poses: before each step a body whose transform was moved outside physics (directly, by a parent, a tween
/// or a re-parent) is carried to the transform's pose. After the step every body the step moved writes its
/// world pose back into its transform; a body the step left in place follows its parent's transform, so a
/// kinematic obstacle rides with the stage it stands on, and a stack of bodies parented to each other with
/// the same velocity stays joined.
///
/// The public fields are what content files set; at run time change them through the setters (a direct write
/// to a field is picked up before the next step).
class Rigidbody2D : public Component {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Total mass in kilograms, whatever the colliders' areas (dynamic bodies only). Default 1.
    float mass = 1.0f;
    /// Multiplies the world's gravity for this body. Default 1.
    float gravityScale = 1.0f;
    /// Keeps the body from rotating.
    bool freezeRotation = false;
    /// A kinematic body that still reports collisions and trigger contacts with kinematic and static bodies
    /// (a body that is not moved by physics yet must know what touches it).
    bool useFullKinematicContacts = false;
    /// Takes part in the simulation and in queries.
    bool simulated = true;
    /// Linear and angular damping, per second.
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;

    void SetBodyType(RigidbodyType2D type);
    void SetMass(float kilograms);
    void SetGravityScale(float scale);
    void SetFreezeRotation(bool value);
    void SetSimulated(bool value);
    void SetUseFullKinematicContacts(bool value) { useFullKinematicContacts = value; }

    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// The body's world position and rotation (degrees) as of the last step or sync.
    Vec2 position() const;
    float rotation() const;

    /// Moves the body to `target` (world units) during the next step, through the contacts: kinematic bodies
    /// arrive exactly, dynamic ones may be stopped by what they hit. The velocity is kept as it was.
    void MovePosition(Vec2 target);
    /// Turns the body to `degrees` during the next step.
    void MoveRotation(float degrees);
    /// Force: the velocity changes by force / mass x step in the next step. Impulse: by impulse / mass now.
    /// Only dynamic bodies respond.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Torque in newton-metres (Force) or an angular impulse (Impulse).
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    void WakeUp();

    /// The colliders attached to this body now.
    const std::vector<Collider2D*>& attachedColliders() const { return colliders; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    void ApplyPendingType();

    b2Body* body = nullptr;
    std::weak_ptr<PhysicsWorld> world;
    PhysicsWorld* ownerWorld = nullptr;
    int worldIndex = -1;
    bool destroying = false;
    std::vector<Collider2D*> colliders;

    // What was last handed to Box2D, so direct field writes are noticed. Laid out as the public fields from
    // bodyType to angularDrag are (useFullKinematicContacts is read afresh, its place here is unused), so the
    // sync compares the two blocks a word at a time.
    RigidbodyType2D appliedType = RigidbodyType2D::Dynamic;
    float appliedMass = 1.0f;
    float appliedGravityScale = 1.0f;
    bool appliedFreezeRotation = false;
    bool appliedUnused = false;
    bool appliedSimulated = true;
    float appliedLinearDrag = 0.0f;
    float appliedAngularDrag = 0.05f;
    /// A float handed over is NaN: it never compares equal, so equal bits do not mean "nothing changed".
    bool appliedNaN = false;

    // Transform sync state.
    PoseKey syncedKey;
    Vec2 builtScale{1.0f, 1.0f};
    float preStepX = 0.0f, preStepY = 0.0f, preStepAngle = 0.0f;

    // Pending position and rotation moves for the next step.
    bool movePositionPending = false;
    bool moveRotationPending = false;
    Vec2 moveTarget{};
    float moveAngle = 0.0f;
    Vec2 savedVelocity{};
    float savedAngularVelocity = 0.0f;

    // Velocity asked for before the body existed.
    Vec2 pendingVelocity{};
    float pendingAngularVelocity = 0.0f;
};

} // namespace eng
