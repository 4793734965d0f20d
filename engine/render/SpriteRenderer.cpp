#include "engine/render/SpriteRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

const bool registered = RegisterComponent<SpriteRenderer>("SpriteRenderer")
                            .Base("Renderer")
                            .Field("sprite", &SpriteRenderer::sprite)
                            .Field("color", &SpriteRenderer::color)
                            .Field("flipX", &SpriteRenderer::flipX)
                            .Field("flipY", &SpriteRenderer::flipY)
                            .Field("drawMode", &SpriteRenderer::drawMode)
                            .Field("size", &SpriteRenderer::size)
                            .Done();

} // namespace

namespace {

bool SameBits(const Rect& a, const Rect& b) {
    return std::memcmp(&a, &b, sizeof(Rect)) == 0;
}

} // namespace

Rect SpriteRenderer::bounds() const {
    const Transform* t = transform();
    // World-space text placement (a RectTransform up the chain) is composed live; nothing is kept for it.
    if (t->hasRectInChain()) {
        kept.stamp = 0;
        Affine2 world = WorldMatrixOf(t);
        if (!sprite)
            return Rect::FromMinMax(world.Apply({}), world.Apply({}));
        return world.TransformRect(LocalRect());
    }
    const Affine2& world = t->worldMatrix();
    const std::uint64_t stamp = t->worldStamp();
    const Rect local = LocalRect();
    if (kept.stamp == stamp && SameBits(kept.local, local))
        return kept.world;
    kept.stamp = stamp;
    kept.local = local;
    kept.world = sprite ? world.TransformRect(local) : Rect::FromMinMax(world.Apply({}), world.Apply({}));
    return kept.world;
}

Rect SpriteRenderer::QuickBounds(float& tolerance) const {
    tolerance = 0.0f;
    const Transform* t = transform();
    bool exact = true;
    const Affine2 m = t->QuickWorldMatrix(exact);
    if (exact)
        return bounds();
    const Rect local = LocalRect();
    const Rect box = m.QuickTransformRect(local);
    // The parent's kept map times the local map rounds differently from the walk up the hierarchy by a few
    // units in the last place per level; this margin is thousands of times that for any sane depth.
    const float size = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
    const float extent = std::fabs(local.x) + std::fabs(local.y) + std::fabs(local.w) + std::fabs(local.h);
    tolerance = 1e-4f * (1.0f + std::fabs(m.tx) + std::fabs(m.ty) + size * (1.0f + extent));
    // One sum is not finite when any of its parts is not (or when they are too large to add up: then the
    // exact box decides too).
    if (!std::isfinite(tolerance + box.x + box.y + box.w + box.h)) {
        tolerance = 0.0f;
        return bounds();
    }
    return box;
}

void SpriteRenderer::Render(RenderContext& ctx) {
    if (!sprite || !sprite->texture)
        return;
    Color tint = color * MaterialColor(Material::kTint);
    // Flips mirror about the object's origin; the texture mirrors with them.
    Affine2 flip = Affine2::Scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f});
    Affine2 toTarget = ctx.worldToTarget * WorldMatrixOf(transform()) * flip;
    const ShaderKind shader = sharedMaterial ? sharedMaterial->shader : ShaderKind::Sprite;
    const BlendMode blend = shader == ShaderKind::Additive ? BlendMode::Additive : BlendMode::Alpha;

    if (drawMode == SpriteDrawMode::Sliced && shader != ShaderKind::Gradient) {
        Rect r(-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y);
        ctx.painter.DrawSpriteSliced(*sprite, r, tint, 1.0f / sprite->pixelsPerUnit, toTarget);
        return;
    }
    Rect r = drawMode == SpriteDrawMode::Sliced
                 ? Rect(-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y)
                 : sprite->localBounds();
    Affine2 quad = toTarget * Affine2::FromRect(r);
    if (shader == ShaderKind::Gradient) {
        Color bottom = MaterialColor(Material::kGradientBottom) * tint;
        Color top = MaterialColor(Material::kGradientTop) * tint;
        const Color corners[4] = {bottom, bottom, top, top};
        ctx.painter.DrawTexture(*sprite->texture, sprite->rect, quad, corners, blend);
        return;
    }
    ctx.painter.DrawTexture(*sprite->texture, sprite->rect, quad, tint, blend);
}

} // namespace eng
