/*
 * Maps the outline, offset included, through the collider's frame and has it cut into convex
 * pieces.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

static const bool registered = RegisterComponent<PolygonCollider2D>("PolygonCollider2D")
                                   .Base("Collider2D")
                                   .Field("points", &PolygonCollider2D::points)
                                   .Done();

bool PolygonCollider2D::BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                                    std::string& problem) const {
    std::vector<Vec2> mapped;
    mapped.reserve(points.size());
    for (Vec2 p : points)
        mapped.push_back(frame.Map(offset + p));
    // Called with mapped points, so any size limit there applies after scaling.
    if (!AddPolygonPieces(mapped, out, problem)) {
        // Counts the points as entered; only a failure gets this prefix.
        problem = std::to_string(points.size()) + " points: " + problem;
        return false;
    }
    return true;
}

} // namespace eng
