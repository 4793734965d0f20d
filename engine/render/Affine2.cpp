#include "engine/render/Affine2.h"

#include "engine/core/Transform.h"

namespace eng {

namespace {

Affine2 LocalMatrixOf(const Transform* t) {
    Vec2 position = t->localPosition();
    // World-space text and other renderers laid out with a RectTransform sit at their anchored position:
    // outside a canvas the parent has no rectangle, so the anchors meet at the parent's origin.
    if (t->isRectTransform())
        position = static_cast<const RectTransform*>(t)->anchoredPosition;
    return Affine2::TRS(position, t->localRotation(), t->localScale());
}

} // namespace

Affine2 WorldMatrixOf(const Transform* transform) {
    if (!transform)
        return {};
    // Without a RectTransform on the way up, the renderer's map is the transform's own cached world map.
    if (!transform->hasRectInChain())
        return transform->worldMatrix();
    // A plain level's kept local map is the same TRS of the same pose (the same bits), without its sine and
    // cosine again.
    Affine2 m = LocalMatrixOf(transform);
    for (const Transform* p = transform->parent(); p; p = p->parent())
        m = (p->isRectTransform() ? LocalMatrixOf(p) : p->localMatrix()) * m;
    return m;
}

} // namespace eng
