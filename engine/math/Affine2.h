#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <algorithm>
#include <cmath>

namespace eng {

/// A 2D affine map p' = [a c; b d] p + (tx, ty). Transforms and physics compute world poses with it; the
/// renderer composes object, camera and screen maps with it, and the Painter takes one to place a unit quad
/// (corners (0,0)..(1,1)) anywhere on the target.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    constexpr Affine2() = default;
    constexpr Affine2(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Maps a direction (no translation).
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// This map after `o`: (this * o)(p) = this(o(p)).
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float Determinant() const { return a * d - b * c; }
    /// The inverse map; the identity for a degenerate map, one whose |determinant| is below `minDeterminant`.
    Affine2 Inverse(float minDeterminant = 1e-20f) const {
        float det = Determinant();
        if (std::fabs(det) < minDeterminant)
            return {};
        float inv = 1.0f / det;
        Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0.0f, 0.0f};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }

    static constexpr Affine2 Identity() { return {}; }
    static constexpr Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Rotation counter-clockwise, in degrees.
    static Affine2 Rotate(float degrees) {
        float r = degrees * Mathf::Deg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    /// Translate * Rotate * Scale.
    static Affine2 TRS(Vec2 t, float degrees, Vec2 s) {
        float r = degrees * Mathf::Deg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    /// Maps the unit square onto `r` (axis-aligned).
    static constexpr Affine2 FromRect(const Rect& r) { return {r.w, 0, 0, r.h, r.x, r.y}; }

    /// std::fmin and std::fmax as the C library computes them (a NaN gives way to the other value; of two
    /// equal values, +0 and -0 included, the second is returned), inline instead of a library call.
    static constexpr float Min(float x, float y) { return (x < y || y != y) ? x : y; }
    static constexpr float Max(float x, float y) { return (x > y || y != y) ? x : y; }

    /// The axis-aligned box around the image of `r`.
    Rect TransformRect(const Rect& r) const {
        Vec2 p0 = Apply({r.x, r.y}), p1 = Apply({r.xMax(), r.y});
        Vec2 p2 = Apply({r.x, r.yMax()}), p3 = Apply({r.xMax(), r.yMax()});
        Vec2 mn{Min(Min(p0.x, p1.x), Min(p2.x, p3.x)), Min(Min(p0.y, p1.y), Min(p2.y, p3.y))};
        Vec2 mx{Max(Max(p0.x, p1.x), Max(p2.x, p3.x)), Max(Max(p0.y, p1.y), Max(p2.y, p3.y))};
        return Rect::FromMinMax(mn, mx);
    }
    /// The same box with plain comparisons (a first look, decided with a margin: NaNs and signed zeros may
    /// come out otherwise than in TransformRect).
    Rect QuickTransformRect(const Rect& r) const {
        if (b == 0.0f && c == 0.0f) { // no turn: two corners give the box
            const float x0 = a * r.x + tx, x1 = a * r.xMax() + tx;
            const float y0 = d * r.y + ty, y1 = d * r.yMax() + ty;
            return Rect::FromMinMax({std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)});
        }
        const Vec2 p0 = Apply({r.x, r.y}), p1 = Apply({r.xMax(), r.y});
        const Vec2 p2 = Apply({r.x, r.yMax()}), p3 = Apply({r.xMax(), r.yMax()});
        const Vec2 mn{std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x)),
                      std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y))};
        const Vec2 mx{std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x)),
                      std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y))};
        return Rect::FromMinMax(mn, mx);
    }
};

} // namespace eng
