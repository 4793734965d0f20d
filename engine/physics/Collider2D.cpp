/*
 * Ties a collider's life to a physics world and holds the helpers its shapes share. Enabling
 * attaches it to the current world; disabling, destroying and the destructor detach it from the
 * world it remembers. That link is weak, so a world that has already gone is simply skipped.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonSplitter.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace eng {

namespace {
// Starts at 1 and grows with each constructed collider, which gives the creation order that
// sequence() reports.
std::uint32_t nextSequence = 1;
}

static const bool registered = RegisterComponent<Collider2D>("Collider2D")
                                   .Field("offset", &Collider2D::offset)
                                   .Field("isTrigger", &Collider2D::isTrigger)
                                   .Field("friction", &Collider2D::friction)
                                   .Field("bounciness", &Collider2D::bounciness)
                                   .Done();

Collider2D::Collider2D() : seq(nextSequence++) {
    receivesUpdates = false;
}

Collider2D::~Collider2D() {
    if (auto w = world.lock())
        w->DetachCollider(this);
}

void Collider2D::OnEnable() {
    PhysicsWorld::Current()->AttachCollider(this);
}

void Collider2D::OnDisable() {
    if (auto w = world.lock())
        w->DetachCollider(this);
}

void Collider2D::OnDestroy() {
    if (auto w = world.lock())
        w->DetachCollider(this);
}

Rect Collider2D::bounds() const {
    if (fixtures.empty())
        return {};
    // The union starts from a real fixture box, because starting from a zero box would pull the
    // origin into the result.
    b2AABB box = fixtures.front()->GetAABB(0);
    for (b2Fixture* f : fixtures)
        box.Combine(f->GetAABB(0));
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

bool Collider2D::AddPolygonPieces(const std::vector<Vec2>& outline, std::vector<ColliderShape>& out,
                                  std::string& problem) {
    // Pieces are collected apart from `out`, so a failed split leaves the caller's list as it was.
    std::vector<std::vector<Vec2>> pieces;
    if (!PolygonSplitter::Split(outline, pieces, problem))
        return false;
    for (auto& p : pieces) {
        ColliderShape s;
        s.points = std::move(p);
        out.push_back(std::move(s));
    }
    return true;
}

} // namespace eng
