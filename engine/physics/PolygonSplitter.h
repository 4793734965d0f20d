#pragma once

#include "engine/math/Vec2.h"

#include <string>
#include <vector>

namespace eng::PolygonSplitter {

/// Largest point count of one convex piece (what the physics engine takes per shape).
inline constexpr int kMaxPieceVertices = 8;

/// Splits a simple polygon (either winding, convex or not) into convex pieces of 3 to kMaxPieceVertices
/// points, counter-clockwise. Points closer than the physics engine's welding distance are merged first.
/// Returns false with `problem` set when nothing usable is left (fewer than three distinct points, no area).
/// A self-intersecting outline falls back to its convex hull and sets `problem` while still returning true.
bool Split(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces, std::string& problem);

/// Twice the signed area of a closed outline (positive when counter-clockwise).
float TwiceSignedArea(const std::vector<Vec2>& outline);

/// The convex hull of a point set, counter-clockwise, without collinear points.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points);

} // namespace eng::PolygonSplitter
