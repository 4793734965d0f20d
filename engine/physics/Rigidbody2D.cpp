/*
 * Connects a scene object's body settings and game calls to its Box2D body, with PhysicsWorld
 * doing the creation, removal and field updates. Setters store the value first and then ask the
 * world to apply it, so they also work before a body exists. Velocities go straight to Box2D,
 * while moves are only noted here and carried out by the world's next step. Angles are degrees on
 * this side and radians in Box2D.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include <box2d/box2d.h>

namespace eng {

namespace {
// Velocities, forces and targets come from game arithmetic; a NaN handed to Box2D would spread through the
// whole island and its trees, so such a call is dropped.
bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// Runs during static initialisation. Velocities and pending moves are not among the registered
// fields.
static const bool registered = RegisterComponent<Rigidbody2D>("Rigidbody2D")
                                   .Field("bodyType", &Rigidbody2D::bodyType)
                                   .Field("mass", &Rigidbody2D::mass)
                                   .Field("gravityScale", &Rigidbody2D::gravityScale)
                                   .Field("freezeRotation", &Rigidbody2D::freezeRotation)
                                   .Field("useFullKinematicContacts", &Rigidbody2D::useFullKinematicContacts)
                                   .Field("simulated", &Rigidbody2D::simulated)
                                   .Field("linearDrag", &Rigidbody2D::linearDrag)
                                   .Field("angularDrag", &Rigidbody2D::angularDrag)
                                   .Done();

Rigidbody2D::Rigidbody2D() {
    receivesUpdates = false;
}

// If the lock fails the world has already gone, and there is nothing to remove the body from.
Rigidbody2D::~Rigidbody2D() {
    // Normally OnDestroy has removed the body; an object torn down without its hooks must not leave one.
    if (auto w = world.lock())
        w->RemoveBody(this, false);
}

void Rigidbody2D::Awake() {
    if (!body)
        PhysicsWorld::Current()->AddBody(this);
}

// Registers the body if Awake has not. The world is locked after that, so one attached by AddBody
// is seen here.
void Rigidbody2D::OnEnable() {
    if (!body)
        PhysicsWorld::Current()->AddBody(this);
    if (auto w = world.lock())
        w->OnBodyEnabled(this);
}

void Rigidbody2D::OnDisable() {
    if (auto w = world.lock())
        w->OnBodyDisabled(this);
}

// Passes true, unlike the destructor, so colliders left behind move to the next body up.
void Rigidbody2D::OnDestroy() {
    if (auto w = world.lock())
        w->RemoveBody(this, true);
}

// The field is written before the call because ApplyBodyFields receives only the component.
// Without a world the value simply waits in the field; the setters below follow the same pattern.
void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType = type;
    if (auto w = world.lock())
        w->ApplyBodyFields(this);
}

void Rigidbody2D::SetMass(float kilograms) {
    mass = kilograms;
    if (auto w = world.lock())
        w->ApplyBodyFields(this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale = scale;
    if (auto w = world.lock())
        w->ApplyBodyFields(this);
}

void Rigidbody2D::SetFreezeRotation(bool value) {
    freezeRotation = value;
    if (auto w = world.lock())
        w->ApplyBodyFields(this);
}

void Rigidbody2D::SetSimulated(bool value) {
    simulated = value;
    if (auto w = world.lock())
        w->ApplyBodyFields(this);
}

// Before a body exists this returns the last velocity asked for; afterwards it returns the live
// one, which collisions and gravity may have changed.
Vec2 Rigidbody2D::velocity() const {
    if (!body)
        return pendingVelocity;
    const b2Vec2& v = body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    // A rejected call leaves the earlier velocity in force.
    if (!Finite(v))
        return;
    pendingVelocity = v;
    if (!body)
        return;
    ApplyPendingType();
    body->SetLinearVelocity({v.x, v.y});
}

// Only the live value needs converting, since the pending one is already in degrees.
float Rigidbody2D::angularVelocity() const {
    return body ? body->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond))
        return;
    pendingAngularVelocity = degreesPerSecond;
    if (!body)
        return;
    ApplyPendingType();
    // 180 degrees per second is handed over as about 3.14 radians per second.
    body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

// Once a body exists its pose is the answer, so a transform moved by game code shows up here only
// after the world has synced it.
Vec2 Rigidbody2D::position() const {
    if (!body)
        return transform() ? transform()->position() : Vec2{};
    const b2Vec2& p = body->GetPosition();
    return {p.x, p.y};
}

// Box2D does not wrap its angle, so a body that has spun twice round can report 720.
float Rigidbody2D::rotation() const {
    if (!body)
        return transform() ? transform()->rotation() : 0.0f;
    return body->GetAngle() * Mathf::Rad2Deg;
}

// Nothing moves yet. A second call before the step replaces the target, so the last one wins.
void Rigidbody2D::MovePosition(Vec2 target) {
    if (!Finite(target))
        return;
    moveTarget = target;
    // Must be tested before the flag is set below: the world lists each body once, so MovePosition
    // followed by MoveRotation makes a single request.
    if (body && !movePositionPending && !moveRotationPending)
        if (auto w = world.lock())
            w->RequestMove(this);
    movePositionPending = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!std::isfinite(degrees))
        return;
    moveAngle = degrees;
    if (body && !movePositionPending && !moveRotationPending)
        if (auto w = world.lock())
            w->RequestMove(this);
    moveRotationPending = true;
}

// Without a body the force is lost, whereas SetVelocity keeps its value for later.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!body || !Finite(force))
        return;
    ApplyPendingType();
    // An impulse changes the velocity at once; a force accumulates and takes effect over the step.
    // The true argument wakes a sleeping body, which would otherwise ignore both.
    if (mode == ForceMode2D::Impulse)
        body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        body->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body || !std::isfinite(torque))
        return;
    // Torque is passed on unconverted; only angles and angular velocities change units.
    ApplyPendingType();
    if (mode == ForceMode2D::Impulse)
        body->ApplyAngularImpulse(torque, true);
    else
        body->ApplyTorque(torque, true);
}

bool Rigidbody2D::IsAwake() const {
    return body && body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body)
        body->SetAwake(true);
}

// Does nothing while both values match those last applied. Other fields written directly, such as
// gravityScale, do not trigger it and wait for the world's sync.
void Rigidbody2D::ApplyPendingType() {
    // A body type or mass written straight into the field must hold before a velocity or force is given,
    // or Box2D would drop it (a kinematic body takes no force, a static one no velocity).
    if (bodyType != appliedType || mass != appliedMass)
        if (auto w = world.lock())
            w->ApplyBodyFields(this);
}

} // namespace eng
