/*
 * Registers the circle collider with its radius field and builds a single circle in the body's
 * frame, refusing a radius or position the simulation could not use.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/core/ComponentRegistry.h"

#include <cmath>

namespace eng {

static const bool registered = RegisterComponent<CircleCollider2D>("CircleCollider2D")
                                   .Base("Collider2D")
                                   .Field("radius", &CircleCollider2D::radius)
                                   .Done();

bool CircleCollider2D::BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                                   std::string& problem) const {
    // Radius 0.5 at scale 3 gives 1.5.
    float r = radius * frame.radiusScale;
    // Written as !(r > 0) so that NaN is refused along with zero and negative values; infinity
    // needs the second test.
    if (!(r > 0.0f) || !std::isfinite(r)) {
        problem = "radius " + std::to_string(radius) + " at scale " + std::to_string(frame.radiusScale) +
                  " gives no circle";
        return false;
    }
    Vec2 centre = frame.Map(offset);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        problem = "its position is not finite";
        return false;
    }
    // Nothing is appended to `out` until both checks have passed.
    ColliderShape s;
    s.circle = true;
    s.center = centre;
    s.radius = r;
    out.push_back(std::move(s));
    return true;
}

} // namespace eng
