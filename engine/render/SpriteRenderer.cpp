#include "engine/render/SpriteRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Painter.h"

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

Rect SpriteRenderer::LocalRect() const {
    if (!sprite)
        return {};
    Rect r;
    if (drawMode == SpriteDrawMode::Sliced) {
        r = Rect(-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y);
    } else {
        r = sprite->localBounds();
    }
    if (flipX)
        r.x = -r.xMax();
    if (flipY)
        r.y = -r.yMax();
    return r;
}

Rect SpriteRenderer::bounds() const {
    Affine2 world = WorldMatrixOf(transform());
    if (!sprite)
        return Rect::FromMinMax(world.Apply({}), world.Apply({}));
    return world.TransformRect(LocalRect());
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
