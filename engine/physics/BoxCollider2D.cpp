/*
 * Registers the box collider with its size field and builds its shape by mapping four local
 * corners into the body's frame and passing them to the shared polygon splitter.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

static const bool registered = RegisterComponent<BoxCollider2D>("BoxCollider2D")
                                   .Base("Collider2D")
                                   .Field("size", &BoxCollider2D::size)
                                   .Done();

bool BoxCollider2D::BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                                std::string& problem) const {
    // Size 2 x 1 gives h = (1, 0.5), so the corners lie at -1 and 1 across, -0.5 and 0.5 up,
    // around offset.
    Vec2 h = size * 0.5f;
    std::vector<Vec2> corners = {frame.Map(offset + Vec2{-h.x, -h.y}), frame.Map(offset + Vec2{h.x, -h.y}),
                                 frame.Map(offset + Vec2{h.x, h.y}), frame.Map(offset + Vec2{-h.x, h.y})};
    if (!AddPolygonPieces(corners, out, problem)) {
        problem = "size " + std::to_string(size.x) + " x " + std::to_string(size.y) + ": " + problem;
        return false;
    }
    return true;
}

} // namespace eng
