#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

/// A circle around the object's position plus `offset`. The radius grows with the larger of the object's
/// two world scales.
class CircleCollider2D : public Collider2D {
public:
    /// Radius in the object's local units. Default 0.5.
    float radius = 0.5f;

    bool BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                     std::string& problem) const override;

protected:
    bool ShapeFieldsChanged() const override { return radius != builtRadius; }
    void RememberShapeFields() override { builtRadius = radius; }

private:
    float builtRadius = 0.5f;
};

} // namespace eng
