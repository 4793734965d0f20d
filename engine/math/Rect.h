/*
 * Describes a rectangle by its lower-left corner and size, deriving edges and centre on demand.
 * Contains and Overlaps count the border as inside, so rectangles that only touch overlap. Nothing
 * here corrects a negative size.
 */
#pragma once

#include "engine/math/Vec2.h"

#include <algorithm>

namespace eng {

/// An axis-aligned rectangle: `x`, `y` its lower-left corner, `w`, `h` its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + w, y + h}; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr Vec2 Size() const { return {w, h}; }
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool Overlaps(const Rect& o) const {
        return o.x <= x + w && o.x + o.w >= x && o.y <= y + h && o.y + o.h >= y;
    }
    // Expects mn to be the lower corner; swapped corners give a negative size, and Contains is
    // then false for every point.
    static constexpr Rect FromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    /// The smallest rectangle holding both.
    static Rect Union(const Rect& a, const Rect& b) {
        // A default Rect still counts as a point at the origin: joined with (2, 2, 1, 1) it gives
        // (0, 0, 3, 3).
        Vec2 mn{std::min(a.x, b.x), std::min(a.y, b.y)};
        Vec2 mx{std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax())};
        return FromMinMax(mn, mx);
    }
};

} // namespace eng
