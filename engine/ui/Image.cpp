/*
 * Turns an image into at most one draw command for each Populate call. DrawRect first fits the
 * rectangle to the sprite's proportions, then the type decides the shape: a whole quad, a sliced
 * quad, a quad cut together with its uv, or a triangle fan for a radial fill. An empty rectangle,
 * an invisible colour or a fill of zero adds nothing to the list. The enum name tables stand
 * before the registration because a template specialization must be declared before the first use
 * that would instantiate it.
 */
#include "engine/ui/Image.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Canvas units per world unit: a sprite of 100 pixels per unit shows at its pixel size.
constexpr float kReferencePixelsPerUnit = 100.0f;

// Where the ray from the rectangle's centre at `angle` (radians) leaves it.
Vec2 RayToRect(const Rect& r, float angle) {
    Vec2 c = r.Center();
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    float cs = std::cos(angle), sn = std::sin(angle);
    // Distances along the ray to the vertical and the horizontal sides; the nearer one is where it
    // leaves. A ray almost parallel to a side gets a huge distance instead of a division by zero.
    // In a 200 by 100 rectangle at 45 degrees tx is about 141 and ty about 71, so it leaves
    // through the top, 50 right of the centre and 50 above it.
    float tx = std::fabs(cs) > 1e-6f ? hw / std::fabs(cs) : 1e30f;
    float ty = std::fabs(sn) > 1e-6f ? hh / std::fabs(sn) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + cs * t, c.y + sn * t};
}
} // namespace

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite)
        return;
    // A sprite 64 pixels wide at 200 pixels per unit becomes 32 canvas units wide. A value that is
    // not positive counts as one canvas unit per pixel.
    float k = sprite->pixelsPerUnit > 0.0f ? kReferencePixelsPerUnit / sprite->pixelsPerUnit : 1.0f;
    Vec2 size = sprite->pixelSize() * k;
    // A native size is a fixed size: the anchors are joined first, so the size is the whole size.
    rt->anchorMax = rt->anchorMin;
    rt->SetSizeDelta(size);
}

Rect Image::DrawRect(const Rect& r) const {
    // Sizes of zero or less leave here because both proportions below divide by them.
    if (!preserveAspect || !sprite || sprite->rect.w <= 0 || sprite->rect.h <= 0 || r.w <= 0 || r.h <= 0)
        return r;
    float aspect = static_cast<float>(sprite->rect.w) / static_cast<float>(sprite->rect.h);
    // The rectangle is wider than the sprite, so the height limits the size: a square sprite in
    // 300 by 100 is drawn 100 by 100, moved in by 100.
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

float Image::BorderScale() const {
    // Values that are not positive are replaced, which keeps zero out of the divisor. At 200
    // pixels per unit and a multiplier of 2 the result is 100 / 400 = 0.25.
    float ppu = sprite && sprite->pixelsPerUnit > 0.0f ? sprite->pixelsPerUnit : kReferencePixelsPerUnit;
    float mult = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
    return kReferencePixelsPerUnit / (ppu * mult);
}

void Image::Populate(UIDrawList& out, const UINode& node) const {
    Rect r = DrawRect(node.localRect);
    if (r.w <= 0.0f || r.h <= 0.0f)
        return;
    UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Quad, node);
    cmd.texture = sprite;
    cmd.rect = r;
    // Tests the colour MakeCommand put into the command, not this image's own field.
    if (cmd.color.a <= 0.0f)
        return;
    cmd.borderScale = BorderScale();
    // A sliced image whose sprite has no borders falls through to the plain quad below.
    if (type == Type::Sliced && sprite && sprite->border.any()) {
        cmd.sliced = true;
        out.commands.push_back(std::move(cmd));
        return;
    }
    if (type != Type::Filled) {
        out.commands.push_back(std::move(cmd));
        return;
    }
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0.0f)
        return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        bool horizontal = fillMethod == FillMethod::Horizontal;
        bool fromFar = fillOrigin == 1;
        if (fillSliced && sprite && sprite->border.any()) {
            // The bar shrinks as a whole; its sliced ends stay whole.
            if (horizontal) {
                float w = r.w * f;
                cmd.rect = {fromFar ? r.xMax() - w : r.x, r.y, w, r.h};
            } else {
                float h = r.h * f;
                cmd.rect = {r.x, fromFar ? r.yMax() - h : r.y, r.w, h};
            }
            cmd.sliced = true;
            out.commands.push_back(std::move(cmd));
            return;
        }
        // Quad and uv are cut by the same share, so the picture is cropped and not squeezed. A
        // fill of 0.25 from the right on a width of 200 draws the last 50 units with uv starting
        // at 0.75.
        if (horizontal) {
            float w = r.w * f;
            cmd.rect = {fromFar ? r.xMax() - w : r.x, r.y, w, r.h};
            cmd.uv = {fromFar ? 1.0f - f : 0.0f, 0.0f, f, 1.0f};
        } else {
            float h = r.h * f;
            cmd.rect = {r.x, fromFar ? r.yMax() - h : r.y, r.w, h};
            cmd.uv = {0.0f, fromFar ? 1.0f - f : 0.0f, 1.0f, f};
        }
        out.commands.push_back(std::move(cmd));
        return;
    }
    // A full turn covers the whole rectangle, so the plain quad does and no mesh is built.
    if (f >= 1.0f) {
        out.commands.push_back(std::move(cmd));
        return;
    }
    // Radial: a fan from the centre, through the rectangle's corners that the sweep passes.
    const float origins[4] = {-Mathf::PI * 0.5f, 0.0f, Mathf::PI * 0.5f, Mathf::PI};
    // The clamp keeps an origin out of range from reading outside the table.
    float start = origins[Mathf::Clamp(fillOrigin, 0, 3)];
    float sweep = f * 2.0f * Mathf::PI;
    // Angles grow counterclockwise here, so clockwise means a negative step.
    float dir = fillClockwise ? -1.0f : 1.0f;
    std::vector<float> angles{start};
    // The full width and height serve as well as the halves, since atan2 depends only on their
    // ratio and signs.
    float cornerAngles[4] = {std::atan2(r.h, r.w), std::atan2(r.h, -r.w), std::atan2(-r.h, -r.w),
                             std::atan2(-r.h, r.w)};
    std::vector<float> passed;
    for (float ca : cornerAngles) {
        // How far the sweep must turn to reach this corner, wrapped into one turn. In a square,
        // starting at the bottom and going clockwise, the bottom left corner is an eighth of a
        // turn away.
        float d = (ca - start) * dir;
        d = std::fmod(d, 2.0f * Mathf::PI);
        if (d < 0.0f)
            d += 2.0f * Mathf::PI;
        // A corner lying on the start would only add an empty triangle; one beyond the sweep is
        // not reached.
        if (d > 1e-5f && d < sweep)
            passed.push_back(d);
    }
    // The corners were tested in a fixed order, but the fan needs them in the order the sweep
    // meets them.
    std::sort(passed.begin(), passed.end());
    for (float d : passed)
        angles.push_back(start + dir * d);
    angles.push_back(start + dir * sweep);
    Vec2 centre = r.Center();
    auto vertex = [&](Vec2 p) {
        // The uv comes from the position in the local rectangle, before toScreen moves the point.
        return UIVertex{node.toScreen.Apply(p), {(p.x - r.x) / r.w, (p.y - r.y) / r.h}};
    };
    cmd.kind = UIDrawCommand::Kind::Mesh;
    // One triangle for each pair of neighbouring angles. A quarter from the bottom of a square has
    // three angles (start, corner, end) and so two triangles; without the corner a single triangle
    // would cut it off.
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        cmd.vertices.push_back(vertex(centre));
        cmd.vertices.push_back(vertex(RayToRect(r, angles[i])));
        cmd.vertices.push_back(vertex(RayToRect(r, angles[i + 1])));
    }
    out.commands.push_back(std::move(cmd));
}

template <> struct EnumNames<Image::Type> {
    static const std::vector<std::pair<Image::Type, const char*>>* Names() {
        // A function static is built on the first call and lives on, so the returned pointer stays
        // valid between calls.
        static const std::vector<std::pair<Image::Type, const char*>> names = {
            {Image::Type::Simple, "Simple"},
            {Image::Type::Sliced, "Sliced"},
            {Image::Type::Filled, "Filled"}};
        return &names;
    }
};

template <> struct EnumNames<Image::FillMethod> {
    static const std::vector<std::pair<Image::FillMethod, const char*>>* Names() {
        static const std::vector<std::pair<Image::FillMethod, const char*>> names = {
            {Image::FillMethod::Horizontal, "Horizontal"},
            {Image::FillMethod::Vertical, "Vertical"},
            {Image::FillMethod::Radial360, "Radial360"}};
        return &names;
    }
};

namespace {
const bool registered = RegisterComponent<Image>("Image")
                            .Base("Graphic")
                            .Field("sprite", &Image::sprite)
                            .Field("imageType", &Image::type)
                            .Field("preserveAspect", &Image::preserveAspect)
                            .Field("fillMethod", &Image::fillMethod)
                            .Field("fillOrigin", &Image::fillOrigin)
                            .Field("fillAmount", &Image::fillAmount)
                            .Field("fillClockwise", &Image::fillClockwise)
                            .Field("fillSliced", &Image::fillSliced)
                            .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)
                            .Done();
} // namespace

} // namespace eng
