#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

/// A polygon outline in the object's local space (plus `offset`), convex or not, either winding. Concave
/// outlines and outlines of more than eight points are split into convex pieces that report as one collider.
class PolygonCollider2D : public Collider2D {
public:
    /// The outline; default a 1 x 1 square.
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    bool BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                     std::string& problem) const override;

protected:
    bool ShapeFieldsChanged() const override { return points != builtPoints; }
    void RememberShapeFields() override { builtPoints = points; }

private:
    std::vector<Vec2> builtPoints;
};

} // namespace eng
