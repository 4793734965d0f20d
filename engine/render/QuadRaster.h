#pragma once

#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"

#include <cstdint>

namespace eng {

class Texture;

/// Draws one textured quad in software, pixel by pixel: bilinear (or nearest) sampling of the texture's
/// premultiplied pixels in 16.16 fixed point, a colour per corner, hard edges for unturned quads and edges
/// that fade out over half a texel for turned ones. QuadCache bakes its copies with it, and draws the
/// quads that change every frame with it straight into a software screen, so a quad looks the same
/// (to a unit or two of a channel at soft edges) whichever way it was drawn. Target pixels are 0xAARRGGBB
/// with straight alpha, rows from the top; the quad's space is SDL's (y down).
class QuadRaster {
public:
    /// How the quad's pixels meet the target's.
    enum class Write {
        Store, ///< replaces them (baking into a cleared buffer)
        Blend, ///< painted over (SDL_BLENDMODE_BLEND)
        Add    ///< colour times alpha added, the target keeping its alpha (SDL_BLENDMODE_ADD)
    };

    /// Prepares the quad: `source` of `texture` spread over the edges `axisX` (along the source's rows) and
    /// `axisY` (down its columns) from a corner at the quad's origin; `colors` the corners as 0xAARRGGBB
    /// (bottom-left, bottom-right, top-right, top-left). False when there is nothing to draw (edges that
    /// span no area, a source outside the texture). The texture must outlive the drawing.
    bool Setup(const Texture& texture, const PixelRect& source, Vec2 axisX, Vec2 axisY,
               const std::uint32_t colors[4], bool nearest);

    /// The pixels the quad can touch, around its origin: [left, right) x [top, bottom).
    int left() const { return boxX0; }
    int top() const { return boxY0; }
    int right() const { return boxX1; }
    int bottom() const { return boxY1; }
    /// True for a quad whose edges follow the pixel grid (hard edges, clamped sampling).
    bool aligned() const { return isAligned; }

    /// Draws into `target` (`stride` pixels a row) with the quad's origin on the target's pixel
    /// (originX, originY), touching only [clipX0, clipX1) x [clipY0, clipY1) of it (keep that inside the
    /// target). A pixel's value depends only on where it is relative to the origin, never on the clip.
    void Draw(std::uint32_t* target, int stride, int originX, int originY, int clipX0, int clipY0, int clipX1,
              int clipY1, Write write) const;

    /// Puts a straight-alpha picture (`width` x `height`, `sourceStride` pixels a row) unscaled onto
    /// `target` with its top-left corner on (x, y), only inside [clipX0, clipX1) x [clipY0, clipY1):
    /// exactly as SDL's software renderer blends a copy (SDL_BLENDMODE_BLEND), only faster.
    static void BlendPicture(const std::uint32_t* source, int sourceStride, int width, int height,
                             std::uint32_t* target, int stride, int x, int y, int clipX0, int clipY0, int clipX1,
                             int clipY1);

    /// Whether rows may be drawn eight pixels at a time where the processor can (AVX2); on by default. The
    /// pixels are the same either way.
    static void SetVectorRows(bool allowed);

private:
    /// What the drawing needs, worked out once by Setup.
    struct Prepared {
        const std::uint32_t* texels = nullptr;
        int stride = 0;
        /// Inclusive bounds of the source inside the texture.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        /// Texel coordinates (16.16, texel corners on whole numbers) of the centre of the quad's pixel
        /// (0, 0), and their steps a pixel along x and along y.
        std::int64_t u0 = 0, v0 = 0, dux = 0, duy = 0, dvx = 0, dvy = 0;
        /// The source rectangle in the same coordinates: [uMin, uMax) x [vMin, vMax).
        std::int64_t uMin = 0, uMax = 0, vMin = 0, vMax = 0;
        /// The source's normalised coordinates at a pixel centre (x, y): s = sX x + sY y, t = tX x + tY y;
        /// a row's span keeps them within [-padS, 1 + padS] x [-padT, 1 + padT].
        float sX = 0, sY = 0, tX = 0, tY = 0, padS = 0, padT = 0;
        /// 1 / the source's width and height in 16.16 (corner colours are placed by s and t).
        float perU = 0, perV = 0;
        /// The tint: none, one factor for every channel (white fading), one colour, or a colour per corner.
        enum class Tint { None, Fade, Uniform, Corners } tint = Tint::None;
        /// One colour as 0..255 factors of the premultiplied channels (a, r, g, b); corner tints as 0..1
        /// channels (r, g, b, a).
        std::uint32_t tint8[4] = {};
        float corners[4][4] = {};
    };
    template <bool Nearest, bool Aligned, Prepared::Tint T, Write W>
    void DrawRows(std::uint32_t* target, int stride, int originX, int originY, int cx0, int cy0, int cx1,
                  int cy1) const;

    Prepared q;
    int boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
    bool isAligned = false;
    bool isNearest = false;
};

} // namespace eng
