#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace eng {

class Collider2D;
class Engine;
class Rigidbody2D;
struct PoseKey;

/// Owns the Box2D world of one engine and keeps it in step with the scene: bodies and colliders register
/// here, the frame hook steps it, and contacts collected during the step are delivered after it.
///
/// One step, in order: transforms moved outside physics are carried to their bodies (and changed colliders
/// rebuilt); position moves become velocities; Box2D steps; the bodies the step moved write their world poses
/// back into their transforms, parents first; bodies the step left in place are carried along by their
/// parents; contacts between a full-kinematic body and other non-dynamic bodies are found; then the enter
/// callbacks run, both sides, in the order the contacts began. No game code runs while Box2D is locked, so
/// callbacks may create, destroy, enable and disable bodies and colliders freely.
class PhysicsWorld : public std::enable_shared_from_this<PhysicsWorld> {
public:
    explicit PhysicsWorld(Vec2 gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The most recently created live world; when there is none, a fallback world that lives for the rest of
    /// the run (it is only stepped by Physics2D::Simulate).
    static std::shared_ptr<PhysicsWorld> Current();
    /// The most recently created live world, or null.
    static PhysicsWorld* CurrentIfAny();
    /// Every live world (the settings loader refilters them all).
    static const std::vector<PhysicsWorld*>& LiveWorlds();

    /// One frame's step of `seconds` game time; nothing at all happens for 0 (time scale 0).
    void Step(float seconds);
    /// Carries transforms moved outside physics to their bodies and applies changed fields and shapes.
    void SyncTransforms();

    /// The earliest-created collider that overlaps the circle on the layers of `layerMask`, or null.
    Collider2D* OverlapCircle(Vec2 point, float radius, int layerMask);
    /// Every collider that overlaps the circle, earliest-created first.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask);

    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    /// Solver iterations per step.
    int velocityIterations = 8;
    int positionIterations = 3;
    /// The engine whose frame hook steps this world (null for a world stepped by hand).
    const Engine* ownerEngine = nullptr;

    /// Re-reads every fixture's collision filter (after the collision matrix changed).
    void RefilterAll();

    std::size_t BodyCount() const { return bodies.size(); }
    std::size_t ColliderCount() const { return colliders.size(); }
    b2World& box2d() { return *world; }

    // Component plumbing: Rigidbody2D and Collider2D call these from their hooks.
    void AddBody(Rigidbody2D* rb);
    /// `rehome`: the colliders it leaves move to the next body up (not while its object is being torn down).
    void RemoveBody(Rigidbody2D* rb, bool rehome = true);
    void OnBodyEnabled(Rigidbody2D* rb);
    void OnBodyDisabled(Rigidbody2D* rb);
    void AttachCollider(Collider2D* c);
    void DetachCollider(Collider2D* c);
    void ApplyBodyFields(Rigidbody2D* rb);
    void ApplyMass(Rigidbody2D* rb);
    /// A MovePosition or MoveRotation is about to be asked of a body with no move pending yet.
    void RequestMove(Rigidbody2D* rb);
    // Contact bookkeeping, called by the Box2D listener.
    void OnBeginContact(b2Contact* contact);
    void OnEndContact(b2Contact* contact);

private:
    struct ContactEvent {
        Handle<Collider2D> a;
        Handle<Collider2D> b;
        bool trigger = false;
        Vec2 normal{}; // from a towards b
        int pointCount = 0;
        Vec2 points[2]{};
        float separations[2]{};
        Vec2 velocityA{};
        Vec2 velocityB{};
    };
    struct KinematicPair {
        std::uint64_t key;
        Collider2D* a;
        Collider2D* b;
        b2Fixture* fa;
        b2Fixture* fb;
    };
    class ContactListener;
    class KinematicQuery;
    class KeyTaker;
    class ParentLevels;
    class KinematicBoxes;

    void BuildFixtures(Collider2D* c);
    void DestroyFixtures(Collider2D* c);
    Rigidbody2D* FindOwnerBody(const Collider2D* c) const;
    void SyncBody(Rigidbody2D* rb, KeyTaker& keys);
    void SyncCollider(Collider2D* c);
    /// Carries the body to its transform's pose; true when the transform had changed since the last sync.
    bool TeleportBody(Rigidbody2D* rb);
    /// The same with the transform's key already taken.
    bool TeleportBody(Rigidbody2D* rb, const PoseKey& key);
    /// Moves the body to a world pose (position, degrees) unless it is there already or the pose is not
    /// finite.
    void PlaceBody(Rigidbody2D* rb, Vec2 pose, float degrees);
    /// Syncs every body, then every collider; `recordPoses` also takes each body's pose before the step.
    void SyncAll(bool recordPoses);
    void CheckBodyScale(Rigidbody2D* rb);
    /// Notes whether a float the body's fields handed to Box2D is NaN (their bits then say nothing).
    static void NoteAppliedNaN(Rigidbody2D* rb);
    /// The same for the surface and offset a collider's fixtures were built from.
    static void NoteBuiltNaN(Collider2D* c);
    void RecordPreStepPose(Rigidbody2D* rb);
    void RebuildCollidersOf(Rigidbody2D* rb);
    void ApplyMoves(float seconds);
    void RestoreMoves();
    void WriteBack();
    void FindKinematicContacts();
    /// The touching pairs of one full-kinematic fixture, as a broad-phase query of its box finds them.
    void QueryKinematic(Collider2D* c, b2Fixture* f);
    /// Whether one of the first `end` full-kinematic pairs found in this step has `key`.
    bool FoundBefore(size_t end, std::uint64_t key) const;
    void Deliver();
    void DeliverSide(const ContactEvent& e, bool sideA);
    bool IsSilent(const Collider2D* c) const;
    bool Locked() const;
    static std::uint64_t PairKey(const Collider2D* a, const Collider2D* b);

    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactListener> listener;
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::vector<ContactEvent> events;
    /// Touching fixture contacts per collider pair, so a collider made of several pieces enters once.
    std::unordered_map<std::uint64_t, int> touchingPairs;
    /// Collider pairs of full-kinematic contacts touching after the last step, sorted.
    std::vector<std::uint64_t> kinematicTouching;
    std::vector<KinematicPair> scratchPairs;
    /// Finds the full-kinematic fixtures' broad-phase neighbours all at once instead of a tree query each.
    std::unique_ptr<KinematicBoxes> kinematicBoxes;
    std::vector<std::uint64_t> scratchKeys;
    std::vector<std::pair<std::uint64_t, Rigidbody2D*>> scratchMoved;
    /// The enabled bodies the step left in place, in the body list's order (the write-back carries them).
    std::vector<Rigidbody2D*> scratchStill;
    std::vector<Rigidbody2D*> moving;
    /// The bodies with full kinematic contacts, in the body list's order, as of the last sync.
    std::vector<Rigidbody2D*> fullKinematic;
    /// Bodies with a move pending, each once (only they are looked at by the next step's moves).
    std::vector<Rigidbody2D*> moveRequests;
    /// The levels above the riders the write-back carries (kept for its buffer).
    std::unique_ptr<ParentLevels> parentLevels;
};

} // namespace eng
