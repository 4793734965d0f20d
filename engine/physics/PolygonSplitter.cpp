/*
 * Turns an outline into convex, counter-clockwise pieces small enough for one Box2D shape each.
 * Split welds near-duplicate points, then picks a route: a crossed outline becomes its hull, a
 * convex one is kept or fanned, and a concave one is cut into triangles, with the hull as
 * fallback. Winding is settled before the convexity test and the ear clipping, since both read a
 * left turn as a convex corner. Nothing is kept between calls.
 */
#include "engine/physics/PolygonSplitter.h"

#include <algorithm>
#include <cmath>

namespace eng::PolygonSplitter {

namespace {

// Box2D welds polygon points closer than half its linear slop (0.005); we merge a little more eagerly so
// that it never drops a point we handed it and falls back to a default box.
constexpr float kWeldDistance = 0.005f;
// Pieces thinner than this (in square world units) would give the mass computation nothing to work on.
constexpr float kMinPieceArea = 1e-5f;

// Positive when o, a, b turn left, negative when they turn right, zero when they lie on one line.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

std::vector<Vec2> Weld(const std::vector<Vec2>& in) {
    std::vector<Vec2> out;
    out.reserve(in.size());
    for (Vec2 p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        // Compares with the last point kept, not the last one read: for x = 0, 0.004, 0.008 the
        // second is dropped and the third stays, being 0.008 from the first.
        if (!out.empty() && (p - out.back()).SqrLength() < kWeldDistance * kWeldDistance)
            continue;
        out.push_back(p);
    }
    // The outline is closed, so its end must not sit on its start either; the first point is the
    // one that stays.
    while (out.size() > 1 && (out.front() - out.back()).SqrLength() < kWeldDistance * kWeldDistance)
        out.pop_back();
    return out;
}

// Needs a counter-clockwise outline without crossings: a five-pointed star drawn in one stroke
// also turns left at every corner. The small tolerance lets nearly straight corners pass.
bool IsConvexCcw(const std::vector<Vec2>& poly) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) < -1e-7f)
            return false;
    return true;
}

// Strict signs mean that segments which merely touch, or overlap along one line, do not count as
// crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool IsSimple(const std::vector<Vec2>& poly) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // The second test covers the closing edge, which meets edge 0 at point 0. A triangle
            // has only neighbouring edges and so is always simple.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue; // neighbouring edges share a point
            if (SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n]))
                return false;
        }
    return true;
}

// Expects a counter-clockwise triangle; a point on its border counts as inside, which stops an ear
// from being cut through a corner that touches it.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
bool EarClip(std::vector<Vec2> poly, std::vector<std::vector<Vec2>>& triangles) {
    // Each pass removes one corner or returns, so n points take at most n - 3 passes and the guard
    // is only a backstop.
    int guard = static_cast<int>(poly.size() * poly.size()) + 8;
    while (poly.size() > 3 && guard-- > 0) {
        size_t n = poly.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            float turn = Cross(a, b, c);
            if (turn < 0)
                continue;    // reflex corner
            if (turn == 0) { // collinear corner: drop the middle point
                poly.erase(poly.begin() + static_cast<long>(i));
                clipped = true;
                // The indices and n are stale after an erase, so the scan restarts from the first
                // corner.
                break;
            }
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n)
                    continue;
                if (PointInTriangle(poly[k], a, b, c))
                    empty = false;
            }
            if (!empty)
                continue;
            triangles.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // No corner could be removed. Triangles already pushed stay in the output, so the caller
        // must discard them.
        if (!clipped)
            return false;
    }
    if (poly.size() == 3)
        triangles.push_back(poly);
    return true;
}

// With nine points the pieces are 0 to 7 and then 0, 7, 8. The step is two less than the limit
// because each piece spends one place on point 0 and one on the point shared with its neighbour.
void AddConvex(const std::vector<Vec2>& convex, std::vector<std::vector<Vec2>>& pieces) {
    size_t n = convex.size();
    if (n <= static_cast<size_t>(kMaxPieceVertices)) {
        pieces.push_back(convex);
        return;
    }
    // A fan of pieces around the first point; neighbours share an edge.
    for (size_t start = 1; start + 1 < n; start += kMaxPieceVertices - 2) {
        std::vector<Vec2> piece{convex[0]};
        for (size_t k = start; k < n && piece.size() < static_cast<size_t>(kMaxPieceVertices); ++k)
            piece.push_back(convex[k]);
        if (piece.size() >= 3)
            pieces.push_back(std::move(piece));
    }
}

} // namespace

// Sums the cross products of successive points, wrapping to the first: the unit square (0,0),
// (1,0), (1,1), (0,1) gives 2.
float TwiceSignedArea(const std::vector<Vec2>& outline) {
    float a = 0.0f;
    size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = outline[i], q = outline[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Builds the lower chain left to right and the upper one back again. Points all on one line come
// back as just the two ends, so callers must expect fewer than three.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Sorting has put equal points side by side, which is what unique needs.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<Vec2> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Popping on zero as well as on a right turn is what removes collinear points.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The bound t keeps the upper chain from popping the finished lower one.
    for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The upper chain ends on the starting point again, so that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

bool Split(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces, std::string& problem) {
    pieces.clear();
    std::vector<Vec2> poly = Weld(outline);
    if (poly.size() < 3) {
        problem = "fewer than 3 distinct points";
        return false;
    }
    std::vector<std::vector<Vec2>> raw;
    if (!IsSimple(poly)) {
        // A crossed outline has no inside of its own; its hull is the nearest sensible shape.
        problem = "the outline crosses itself; its convex hull is used";
        AddConvex(ConvexHull(poly), raw);
    } else {
        float twiceArea = TwiceSignedArea(poly);
        // A triangle with base 0.02 and height 0.0009 has area 0.000009 and is refused here.
        if (std::fabs(twiceArea) * 0.5f < kMinPieceArea) {
            problem = "no area";
            return false;
        }
        if (twiceArea < 0)
            std::reverse(poly.begin(), poly.end());
        if (IsConvexCcw(poly)) {
            // Going through the hull drops the straight corners that the convexity test tolerates.
            AddConvex(ConvexHull(poly), raw);
        } else if (!EarClip(poly, raw)) {
            problem = "the outline could not be split; its convex hull is used";
            // Clears triangles from the abandoned attempt, which would overlap the hull. The
            // clipping worked on its own copy, so poly is still whole.
            raw.clear();
            AddConvex(ConvexHull(poly), raw);
        }
    }
    for (auto& piece : raw) {
        // Slivers are left out singly; the split fails only if no piece remains.
        if (piece.size() < 3 || std::fabs(TwiceSignedArea(piece)) * 0.5f < kMinPieceArea)
            continue;
        pieces.push_back(std::move(piece));
    }
    if (pieces.empty()) {
        problem = "no area";
        return false;
    }
    return true;
}

} // namespace eng::PolygonSplitter
