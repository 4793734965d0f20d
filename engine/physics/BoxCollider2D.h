#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

/// A rectangle centred on the object's position plus `offset`, turned and scaled with the object.
class BoxCollider2D : public Collider2D {
public:
    /// Full width and height in the object's local units. Default 1 x 1.
    Vec2 size{1.0f, 1.0f};

    bool BuildShapes(const ColliderFrame& frame, std::vector<ColliderShape>& out,
                     std::string& problem) const override;

protected:
    bool ShapeFieldsChanged() const override { return size != builtSize; }
    void RememberShapeFields() override { builtSize = size; }

private:
    Vec2 builtSize{1.0f, 1.0f};
};

} // namespace eng
