/*
 * Draws a text block in the world by laying it out in pixels and mapping those pixels back to
 * world units. Layout turns the component's fields into a TextStyle and rebuilds the cached
 * TextLayout only when something in it changed. LayoutToLocal then scales, flips and anchors the
 * block, and both Render and bounds put the world matrix on top. The pixel scale given to
 * LayoutToLocal has to be the one its layout was built with.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Registration happens as a side effect of initialising this constant. The strings are the
// registered names, independent of what the members are called.
const bool registered = RegisterComponent<TextMesh>("TextMesh")
                            .Base("Renderer")
                            .Field("text", &TextMesh::text)
                            .Field("fontSize", &TextMesh::fontSize)
                            .Field("color", &TextMesh::color)
                            .Field("bold", &TextMesh::bold)
                            .Field("alignment", &TextMesh::alignment)
                            .Field("anchor", &TextMesh::anchor)
                            .Field("lineSpacing", &TextMesh::lineSpacing)
                            .Field("richText", &TextMesh::richText)
                            .Field("wrapWidth", &TextMesh::wrapWidth)
                            .Field("wordWrap", &TextMesh::wordWrap)
                            .Field("sprites", &TextMesh::sprites)
                            .Done();

/// Pixels per world unit to lay out at when no camera has drawn the text yet.
float DefaultPixelsPerUnit() {
    Camera* cam = Camera::main();
    return cam ? cam->pixelsPerUnit() : 100.0f;
}

const RectTransform* RectOf(const TextMesh& t) {
    return t.gameObject() ? t.gameObject()->rectTransform() : nullptr;
}

} // namespace

float TextMesh::PixelsPerWorld(float pixelsPerUnit) const {
    // The floor prevents a division by zero, and Layout applies the same one so that font size
    // times scale comes out as a whole pixel size.
    float size = fontSize > 1e-4f ? fontSize : 1e-4f;
    // The font is rendered at a whole pixel size; the world size stays exact by scaling to it.
    int px = std::clamp(static_cast<int>(std::lround(size * pixelsPerUnit)), 1, 512);
    // Size 0.333 at 100 pixels per unit rounds from 33.3 to 33, so the scale returned is about
    // 99.1. Nearby camera scales that round alike share one layout.
    return static_cast<float>(px) / size;
}

const TextLayout& TextMesh::Layout(float pixelsPerUnit) const {
    TextStyle style;
    style.fontSize = fontSize > 1e-4f ? fontSize : 1e-4f;
    // Alpha is applied when drawing, so fades do not rebuild the layout.
    style.color = color.WithAlpha(1.0f);
    style.bold = bold;
    style.alignment = alignment;
    style.lineSpacing = lineSpacing;
    style.richText = richText;
    style.pixelsPerUnit = PixelsPerWorld(pixelsPerUnit);
    float wrap = wrapWidth;
    // An explicit wrapWidth wins; the rect's width is used only with wordWrap on, and without a
    // rect the text stays unwrapped.
    if (wrap <= 0.0f && wordWrap)
        if (const RectTransform* rect = RectOf(*this))
            wrap = std::fabs(rect->sizeDelta.x);
    style.wrapWidth = wrap > 0.0f ? wrap : 0.0f;
    if (!layout.Matches(text, style, &sprites))
        layout.Build(text, style, &sprites);
    return layout;
}

// Layout y runs down and local y up, hence the negative scale. For a centred 200x50 block at 100
// pixels per unit without a rect, the top-left lands at (-1, 0.25).
Affine2 TextMesh::LayoutToLocal(const TextLayout& built, float pixelsPerWorld) const {
    const float perPixel = 1.0f / pixelsPerWorld;
    const Vec2 f = AnchorFraction(anchor);
    Vec2 point{};
    if (const RectTransform* rect = RectOf(*this)) {
        Vec2 size{std::fabs(rect->sizeDelta.x), std::fabs(rect->sizeDelta.y)};
        Rect box(-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y);
        // The anchor picks the same fraction of the rect as of the block; a 4x2 rect with a
        // central pivot puts UpperLeft at (-2, 1).
        point = {box.x + f.x * box.w, box.yMax() - f.y * box.h};
    }
    Vec2 topLeft{point.x - f.x * built.alignWidth() * perPixel, point.y + f.y * built.size().y * perPixel};
    return {perPixel, 0.0f, 0.0f, -perPixel, topLeft.x, topLeft.y};
}

Vec2 TextMesh::TextSize() const {
    const float ppu = DefaultPixelsPerUnit();
    return Layout(ppu).size() / PixelsPerWorld(ppu);
}

Rect TextMesh::bounds() const {
    const float ppu = DefaultPixelsPerUnit();
    const TextLayout& built = Layout(ppu);
    // An atom wider than the wrap width makes the longest line exceed the aligned width, so the
    // larger of the two is taken.
    Rect block(0.0f, 0.0f, std::max(built.alignWidth(), built.size().x), built.size().y);
    return (WorldMatrixOf(transform()) * LayoutToLocal(built, PixelsPerWorld(ppu))).TransformRect(block);
}

void TextMesh::Render(RenderContext& ctx) {
    if (text.empty() || color.a <= 0.0f)
        return;
    const TextLayout& built = Layout(ctx.pixelsPerUnit);
    Affine2 toLocal = LayoutToLocal(built, PixelsPerWorld(ctx.pixelsPerUnit));
    // The text's RGB is already in the quads, so only its alpha joins the material tint here.
    Color tint = Color(1.0f, 1.0f, 1.0f, color.a) * MaterialColor(Material::kTint);
    built.Draw(ctx.painter, ctx.worldToTarget * WorldMatrixOf(transform()) * toLocal, tint);
}

} // namespace eng
