#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PolygonSplitter.h"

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
    std::vector<std::vector<Vec2>> pieces;
    bool ok = PolygonSplitter::Split(mapped, pieces, problem);
    if (!ok) {
        problem = std::to_string(points.size()) + " points: " + problem;
        return false;
    }
    for (auto& p : pieces) {
        ColliderShape s;
        s.points = std::move(p);
        out.push_back(std::move(s));
    }
    return true;
}

} // namespace eng
