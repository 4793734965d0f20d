#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <vector>

namespace eng {

/// A colour ramp position: t in 0..1.
struct GradientStop {
    float t = 0.0f;
    Color color;
};

/// How a shape is filled or stroked: one colour, or a linear or radial gradient (points in canvas pixels).
struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    Color color;
    /// Linear: from `start` (t = 0) to `end` (t = 1). Radial: centre `start`, t = 1 at distance `radius`.
    Vec2 start{};
    Vec2 end{};
    float radius = 1.0f;
    std::vector<GradientStop> stops;

    static Paint Solid(Color c) {
        Paint p;
        p.kind = Kind::Solid;
        p.color = c;
        return p;
    }
    bool visible() const { return kind != Kind::None; }
    /// The straight-alpha colour at a canvas point.
    Color At(Vec2 p) const;
};

/// How a layer combines with what is already drawn.
enum class LayerBlend {
    Normal, ///< painted over
    Erase,  ///< cuts its shape out of what is below (holes)
    Atop    ///< painted only where something is already drawn, keeping that alpha (highlights, shading)
};

/// One layer of a sprite description: a shape with fill, outline and soft shadow. Coordinates are canvas
/// pixels with the origin at the bottom-left corner and y up.
struct Shape {
    enum class Kind { Circle, Ellipse, Rect, Polygon, Polyline };
    Kind kind = Kind::Circle;
    /// Circle, ellipse, rect: the centre.
    Vec2 center{};
    /// Circle: radius.x. Ellipse: the two radii. Rect: half the size.
    Vec2 radius{};
    /// Rect: corner radius.
    float cornerRadius = 0.0f;
    /// Polygon (closed, non-zero winding) and polyline (open) points.
    std::vector<Vec2> points;
    /// Rotation about `center` (the points' centroid for polygons and polylines), degrees counter-clockwise.
    float rotation = 0.0f;

    Paint fill;
    Paint stroke;
    /// Stroke width in pixels, centred on the outline (a polyline is only ever stroked).
    float strokeWidth = 0.0f;

    bool shadow = false;
    Vec2 shadowOffset{0.0f, -2.0f};
    /// Blur radius of the shadow in pixels (0: hard).
    float shadowBlur = 2.0f;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.35f};

    float opacity = 1.0f;
    LayerBlend blend = LayerBlend::Normal;
};

/// A small anti-aliased rasteriser for sprite descriptions: shapes are drawn by signed distance, so edges
/// get one pixel of smooth coverage at any size. It works in premultiplied floating point and hands out
/// straight-alpha 8-bit pixels.
class Rasterizer {
public:
    Rasterizer(int width, int height);

    int width() const { return w; }
    int height() const { return h; }

    /// Draws one layer (shadow, then fill, then stroke).
    void Draw(const Shape& shape);
    /// Straight-alpha colour of pixel (x, y), y from the bottom.
    Color PixelAt(int x, int y) const;
    /// The canvas as 0xAARRGGBB, rows from the top. Fully transparent pixels take the colour of a drawn
    /// neighbour, so bilinear filtering does not pull dark fringes into the edges.
    std::vector<std::uint32_t> ToARGB() const;

    /// Signed distance in pixels from `p` to the shape's outline (negative inside).
    static float Distance(const Shape& shape, Vec2 p);

private:
    struct Px {
        float r = 0, g = 0, b = 0, a = 0;
    };
    void Composite(int x, int y, Color straight, float coverage, LayerBlend blend);
    void DrawShadow(const Shape& shape);
    /// Pixel bounds touched by the shape grown by `margin`, clamped to the canvas.
    void Bounds(const Shape& shape, float margin, int& x0, int& y0, int& x1, int& y1) const;

    int w;
    int h;
    std::vector<Px> px;
};

} // namespace eng
