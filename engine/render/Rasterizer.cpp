/*
 * Paints shapes onto a float canvas of premultiplied colour and converts it to straight-alpha
 * 0xAARRGGBB rows. Draw lays down the shadow, then fill and stroke pixel by pixel: Bounds limits
 * the loops, Distance measures from the pixel centre to the shape's edge, the coverage helpers
 * turn that into 0..1, and Composite blends the paint's colour into the canvas. Calls build on the
 * same buffer, so their order is the stacking order. The canvas counts y upwards; ToARGB flips it
 * on the way out.
 */
#include "engine/render/Rasterizer.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Projects p onto the segment and clamps to its ends, so the zone around a segment has round caps
// and joined segments get round corners. A segment of zero length falls back to the distance to a,
// avoiding a division by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = Vec2::Dot(ba, ba);
    float t = len2 > 0.0f ? Clamp01(Vec2::Dot(pa, ba) / len2) : 0.0f;
    return (pa - ba * t).Length();
}

// The plain average of the vertices, not the centre of area: points crowded on one side pull it
// that way. An empty list gives (0, 0).
Vec2 Centroid(const std::vector<Vec2>& points) {
    Vec2 c{};
    for (Vec2 p : points)
        c += p;
    return points.empty() ? c : c / static_cast<float>(points.size());
}

// Bounds and Unrotate must turn a shape about the same point, so both take it from here.
Vec2 Pivot(const Shape& s) {
    if (s.kind == Shape::Kind::Polygon || s.kind == Shape::Kind::Polyline)
        return Centroid(s.points);
    return s.center;
}

/// The sample point in the shape's unrotated frame.
Vec2 Unrotate(const Shape& s, Vec2 p) {
    // Turning the sample backwards by the shape's angle gives the same distance as turning the
    // shape forwards, so Distance can work on upright shapes.
    if (s.rotation == 0.0f)
        return p;
    Vec2 pivot = Pivot(s);
    float r = -s.rotation * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    Vec2 d = p - pivot;
    return pivot + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
}

/// Coverage of a pixel whose centre lies `d` pixels outside an edge (box filter of one pixel).
float FillCoverage(float d) {
    // The edge itself (d = 0) gives 0.5, half a pixel inside gives 1 and half a pixel outside
    // gives 0, a ramp one pixel wide.
    return Clamp01(0.5f - d);
}
float StrokeCoverage(float d, float width) {
    // Strokes thinner than a pixel fade instead of vanishing.
    float w = std::max(width, 1.0f);
    // With width 4, a pixel at d = 2 lies on the stroke's rim and gets 2 + 0.5 - 2 = 0.5. With
    // width 0.5, the centre line is treated as one pixel wide and then scaled to 0.5.
    return Clamp01(w * 0.5f + 0.5f - std::fabs(d)) * std::min(width, 1.0f);
}

// Three box passes come close to a Gaussian. Each keeps a running sum over 2 * radius + 1 values,
// so the cost does not grow with the radius. With radius 1, the row 0 3 0 becomes 1 1 1 after one
// horizontal pass.
void BoxBlur(std::vector<float>& v, int w, int h, int radius) {
    if (radius <= 0)
        return;
    // Rows are blurred into tmp and columns back into v; working in place would subtract values
    // that are already blurred.
    std::vector<float> tmp(v.size());
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0.0f;
            const float* row = &v[static_cast<size_t>(y) * w];
            // Outside the canvas counts as empty.
            for (int k = 0; k <= radius && k < w; ++k)
                sum += row[k];
            for (int x = 0; x < w; ++x) {
                tmp[static_cast<size_t>(y) * w + x] = sum * norm;
                // The sum moves from the window around x to the one around x + 1: one value enters
                // on the right, one leaves on the left.
                int add = x + radius + 1, drop = x - radius;
                if (add < w)
                    sum += row[add];
                if (drop >= 0)
                    sum -= row[drop];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int k = 0; k <= radius && k < h; ++k)
                sum += tmp[static_cast<size_t>(k) * w + x];
            for (int y = 0; y < h; ++y) {
                v[static_cast<size_t>(y) * w + x] = sum * norm;
                int add = y + radius + 1, drop = y - radius;
                if (add < h)
                    sum += tmp[static_cast<size_t>(add) * w + x];
                if (drop >= 0)
                    sum -= tmp[static_cast<size_t>(drop) * w + x];
            }
        }
    }
}

} // namespace

// Expects the stops in ascending t, since the first stop at or past t ends the search. Two stops
// with the same t make a hard colour edge.
Color Paint::At(Vec2 p) const {
    if (kind == Kind::Solid || stops.empty())
        return color;
    float t = 0.0f;
    if (kind == Kind::Linear) {
        Vec2 axis = end - start;
        float len2 = Vec2::Dot(axis, axis);
        // The projection onto the axis: 0 at start, 1 at end, constant across it. An axis of zero
        // length gives 0.
        t = len2 > 0.0f ? Vec2::Dot(p - start, axis) / len2 : 0.0f;
    } else {
        t = radius > 0.0f ? (p - start).Length() / radius : 0.0f;
    }
    t = Clamp01(t);
    if (t <= stops.front().t)
        return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            const GradientStop& a = stops[i - 1];
            const GradientStop& b = stops[i];
            // With stops at 0.2 and 0.6, t = 0.3 mixes in (0.3 - 0.2) / 0.4 = 25% of the second
            // colour.
            float span = b.t - a.t;
            return Color::Lerp(a.color, b.color, span > 0.0f ? (t - a.t) / span : 1.0f);
        }
    }
    return stops.back().color;
}

// Negative sizes become an empty canvas. The size of px is computed from w and h, so these must be
// declared before it in the class.
Rasterizer::Rasterizer(int width, int height)
    : w(std::max(width, 0)), h(std::max(height, 0)), px(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

// In pixels, negative inside closed shapes. A polyline has no inside, so its result is never
// negative. Shapes with too few points return a huge distance, which gives zero coverage.
float Rasterizer::Distance(const Shape& s, Vec2 p) {
    p = Unrotate(s, p);
    switch (s.kind) {
    case Shape::Kind::Circle:
        return (p - s.center).Length() - s.radius.x;
    case Shape::Kind::Ellipse: {
        // The floor on the radii keeps the divisions below finite for a flat ellipse.
        Vec2 r{std::max(s.radius.x, 1e-3f), std::max(s.radius.y, 1e-3f)};
        Vec2 q = p - s.center;
        // Distance estimate f / |grad f| of the implicit ellipse; exact on the axes, close elsewhere.
        float k0 = Vec2{q.x / r.x, q.y / r.y}.Length();
        float k1 = Vec2{q.x / (r.x * r.x), q.y / (r.y * r.y)}.Length();
        // At the centre the gradient vanishes and the estimate would be 0 / 0; the nearest edge
        // there is the shorter radius away.
        if (k1 < 1e-9f)
            return -std::min(r.x, r.y);
        // For radii 4 and 2 and a point 6 to the right of the centre, k0 = 1.5 and k1 = 0.375,
        // giving 1.5 * 0.5 / 0.375 = 2.
        return k0 * (k0 - 1.0f) / k1;
    }
    case Shape::Kind::Rect: {
        Vec2 half{std::max(s.radius.x, 0.0f), std::max(s.radius.y, 0.0f)};
        float cr = std::clamp(s.cornerRadius, 0.0f, std::min(half.x, half.y));
        // Measures from the box shrunk by the corner radius, which is then subtracted again to
        // round the corners. For half size (5, 3), radius 1 and an offset of (7, 0), q is (3, -2)
        // and the result 3 + 0 - 1 = 2.
        Vec2 q{std::fabs(p.x - s.center.x) - (half.x - cr), std::fabs(p.y - s.center.y) - (half.y - cr)};
        Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - cr;
    }
    case Shape::Kind::Polygon: {
        const auto& pts = s.points;
        if (pts.size() < 3)
            return 1e9f;
        float d = 1e30f;
        int winding = 0;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            Vec2 a = pts[j], b = pts[i];
            d = std::min(d, SegmentDistance(p, a, b));
            // Non-zero winding: crossings of a ray to +x, signed by the edge's direction.
            float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // One end is tested with <= and the other with >, so a vertex at exactly the ray's
            // height is not counted twice by the two edges that share it.
            if (a.y <= p.y) {
                if (b.y > p.y && cross > 0.0f)
                    ++winding;
            } else if (b.y <= p.y && cross < 0.0f) {
                --winding;
            }
        }
        // Either point order works, and areas where a polygon overlaps itself in the same
        // direction stay filled.
        return winding != 0 ? -d : d;
    }
    case Shape::Kind::Polyline: {
        const auto& pts = s.points;
        if (pts.empty())
            return 1e9f;
        if (pts.size() == 1)
            return (p - pts[0]).Length();
        float d = 1e30f;
        for (size_t i = 1; i < pts.size(); ++i)
            d = std::min(d, SegmentDistance(p, pts[i - 1], pts[i]));
        return d;
    }
    }
    return 1e9f;
}

// The box is inclusive and clamped to the canvas, which lets callers index pixels unchecked. A
// shape wholly outside gives x1 < x0 or y1 < y0, and the loops do not run.
void Rasterizer::Bounds(const Shape& s, float margin, int& x0, int& y0, int& x1, int& y1) const {
    float minX, minY, maxX, maxY;
    if (s.kind == Shape::Kind::Polygon || s.kind == Shape::Kind::Polyline) {
        minX = minY = 1e30f;
        maxX = maxY = -1e30f;
        Vec2 pivot = Pivot(s);
        float r = s.rotation * Mathf::Deg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        for (Vec2 p : s.points) {
            Vec2 d = p - pivot;
            Vec2 q = pivot + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
            minX = std::min(minX, q.x);
            minY = std::min(minY, q.y);
            maxX = std::max(maxX, q.x);
            maxY = std::max(maxY, q.y);
        }
        // Without points the ±1e30 starting values would reach the int casts below, which are
        // undefined for values that do not fit.
        if (s.points.empty())
            minX = minY = maxX = maxY = 0.0f;
    } else {
        // The rotated shape stays inside the circle around its box.
        Vec2 half = s.kind == Shape::Kind::Circle ? Vec2{s.radius.x, s.radius.x} : s.radius;
        // A rotated box of half size (3, 4) gets a reach of 5 both ways, enough for every angle.
        float reach = s.rotation == 0.0f ? 0.0f : half.Length();
        Vec2 e = s.rotation == 0.0f ? half : Vec2{reach, reach};
        minX = s.center.x - e.x;
        maxX = s.center.x + e.x;
        minY = s.center.y - e.y;
        maxY = s.center.y + e.y;
    }
    x0 = std::max(0, static_cast<int>(std::floor(minX - margin)));
    y0 = std::max(0, static_cast<int>(std::floor(minY - margin)));
    x1 = std::min(w - 1, static_cast<int>(std::ceil(maxX + margin)));
    y1 = std::min(h - 1, static_cast<int>(std::ceil(maxY + margin)));
}

// Takes a straight colour and blends it into the premultiplied pixel. It does not check x and y;
// callers must keep them on the canvas.
void Rasterizer::Composite(int x, int y, Color c, float coverage, LayerBlend blend) {
    if (coverage <= 0.0f)
        return;
    Px& d = px[static_cast<size_t>(y) * w + x];
    float a = Clamp01(c.a) * coverage;
    switch (blend) {
    case LayerBlend::Normal:
        d.r = c.r * a + d.r * (1.0f - a);
        d.g = c.g * a + d.g * (1.0f - a);
        d.b = c.b * a + d.b * (1.0f - a);
        d.a = a + d.a * (1.0f - a);
        break;
    case LayerBlend::Erase: {
        // Scaling the four channels alike lowers the alpha without shifting the colour; the
        // paint's own colour plays no part.
        float keep = 1.0f - a;
        d.r *= keep;
        d.g *= keep;
        d.b *= keep;
        d.a *= keep;
        break;
    }
    case LayerBlend::Atop:
        // Weighting the new colour by the pixel's alpha, which stays as it is, confines the paint
        // to what is already drawn.
        d.r = c.r * a * d.a + d.r * (1.0f - a);
        d.g = c.g * a * d.a + d.g * (1.0f - a);
        d.b = c.b * a * d.a + d.b * (1.0f - a);
        break;
    }
}

void Rasterizer::DrawShadow(const Shape& s) {
    // The shadow is the shape's silhouette, moved and blurred, painted under it.
    const int radius = std::max(0, static_cast<int>(std::lround(s.shadowBlur * 0.5f)));
    std::vector<float> mask(px.size(), 0.0f);
    int x0, y0, x1, y1;
    const float reach = std::max(s.strokeWidth * 0.5f, 0.0f) + 1.0f;
    Bounds(s, reach, x0, y0, x1, y1);
    bool any = false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float d = Distance(s, p);
            float cov = 0.0f;
            if (s.fill.visible() && s.kind != Shape::Kind::Polyline)
                cov = FillCoverage(d);
            // Beside a fill, the stroke counts as the solid shape grown by half its width. Taking
            // the larger coverage merges both into one silhouette, so their overlap is not
            // darkened twice.
            if (s.stroke.visible() && s.strokeWidth > 0.0f)
                cov = std::max(cov, s.kind == Shape::Kind::Polyline || !s.fill.visible()
                                        ? StrokeCoverage(d, s.strokeWidth)
                                        : FillCoverage(d - s.strokeWidth * 0.5f));
            // Whole-pixel offsets map each shape pixel to one mask pixel, leaving no gaps. A
            // positive y offset moves the shadow up, as the canvas does.
            int sx = x + static_cast<int>(std::lround(s.shadowOffset.x));
            int sy = y + static_cast<int>(std::lround(s.shadowOffset.y));
            if (cov > 0.0f && sx >= 0 && sy >= 0 && sx < w && sy < h) {
                mask[static_cast<size_t>(sy) * w + sx] = cov;
                any = true;
            }
        }
    if (!any)
        return;
    BoxBlur(mask, w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float m = mask[static_cast<size_t>(y) * w + x] * s.opacity;
            if (m > 0.0f)
                Composite(x, y, s.shadowColor, m,
                          s.blend == LayerBlend::Erase ? LayerBlend::Normal : s.blend);
        }
}

void Rasterizer::Draw(const Shape& s) {
    if (w == 0 || h == 0)
        return;
    if (s.shadow && s.blend != LayerBlend::Erase)
        DrawShadow(s);
    // A polyline must not fill: its distance of 0 on the line would count as half coverage.
    const bool fills = s.fill.visible() && s.kind != Shape::Kind::Polyline;
    const bool strokes = s.stroke.visible() && s.strokeWidth > 0.0f;
    if (!fills && !strokes)
        return;
    int x0, y0, x1, y1;
    // Stroke coverage ends half a pixel beyond the rim, or one pixel from the line for hairlines,
    // so this margin leaves room for both.
    Bounds(s, std::max(s.strokeWidth * 0.5f, 0.0f) + 1.5f, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float d = Distance(s, p);
            if (fills) {
                float cov = FillCoverage(d) * s.opacity;
                // The paint is sampled at the canvas point, not the unrotated one, so a gradient
                // does not turn with its shape.
                if (cov > 0.0f)
                    Composite(x, y, s.fill.At(p), cov, s.blend);
            }
            // The stroke is centred on the edge and comes after the fill, so its inner half covers
            // the fill's soft rim.
            if (strokes) {
                float cov = StrokeCoverage(d, s.strokeWidth) * s.opacity;
                if (cov > 0.0f)
                    Composite(x, y, s.stroke.At(p), cov, s.blend);
            }
        }
}

// Takes canvas coordinates, with y upwards, and divides the alpha back out to return a straight
// colour.
Color Rasterizer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return Color::Clear();
    const Px& p = px[static_cast<size_t>(y) * w + x];
    if (p.a <= 0.0f)
        return Color::Clear();
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::vector<std::uint32_t> Rasterizer::ToARGB() const {
    std::vector<std::uint32_t> out(px.size(), 0u);
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px& p = px[static_cast<size_t>(y) * w + x];
            std::uint32_t a = channel(p.a);
            std::uint32_t value = 0;
            // Tests the rounded alpha, so pixels fainter than half a step of 255 become 0
            // altogether and 1 / p.a never divides by zero.
            if (a > 0) {
                float inv = 1.0f / p.a;
                value =
                    (a << 24) | (channel(p.r * inv) << 16) | (channel(p.g * inv) << 8) | channel(p.b * inv);
            }
            // Texture rows run from the top; the canvas counts y from the bottom.
            out[static_cast<size_t>(h - 1 - y) * w + x] = value;
        }
    // Two rounds of colour bleeding into transparent neighbours (alpha stays 0).
    std::vector<char> hasColor(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        hasColor[i] = (out[i] >> 24) != 0;
    for (int round = 0; round < 2; ++round) {
        // Each round reads the old buffers and writes copies; otherwise colour would run along the
        // scan direction instead of spreading one pixel.
        std::vector<std::uint32_t> next = out;
        std::vector<char> nextHas = hasColor;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                if (hasColor[i])
                    continue;
                const int nx[4] = {x - 1, x + 1, x, x};
                const int ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h)
                        continue;
                    size_t n = static_cast<size_t>(ny[k]) * w + nx[k];
                    if (hasColor[n]) {
                        // The first coloured neighbour wins, in the order left, right, above,
                        // below. Filtering that mixes neighbouring texels then meets a matching
                        // colour instead of black at the shape's rim.
                        next[i] = out[n] & 0x00FFFFFFu;
                        nextHas[i] = 1;
                        break;
                    }
                }
            }
        out.swap(next);
        hasColor.swap(nextHas);
    }
    return out;
}

} // namespace eng
