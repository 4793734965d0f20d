#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>

namespace eng {

class RenderDevice;
class Texture;

/// Speeds up software rendering (headless, and windows without a GPU). SDL's software renderer blits a
/// texture fastest unscaled and untinted; scaled, tinted, turned or shaded quads take slow paths (a turned
/// one is re-rotated on every call). This cache draws such a quad once into a texture of its final size,
/// with tint, corner colours and bilinear filtering baked in, and from then on blits that copy unscaled.
/// Positions are rounded to whole pixels, so a sprite that only moves (a scrolling stage) keeps hitting its
/// copy. Copies not drawn in the last frame are dropped at the start of the next.
///
/// A picture whose quad changes every frame (a popup scaling and fading in, a sprite turning) would be
/// baked anew every frame for nothing: when a picture missed the cache in the last frame with another quad,
/// it is drawn without a copy instead, until its quad stays the same for two frames, when it is baked
/// again. Copies and copy-less drawing go through one rasteriser (QuadRaster), which writes straight into
/// a headless screen; elsewhere (a software window, a render texture) the renderer draws the quad itself.
class QuadCache {
public:
    /// Draws the quad (SDL space: `origin` is the texture's top-left corner, `axisX` / `axisY` its edges
    /// along the texture's x and y) through a baked copy, or without one while it animates or when it is too
    /// large to bake. False when the renderer should draw it (a texture without pixels in memory, or a
    /// quad that needs no copy on a screen out of our reach).
    bool Draw(RenderDevice& device, const Texture& texture, const PixelRect& source, Vec2 origin, Vec2 axisX,
              Vec2 axisY, const Color corners[4], int sdlBlendMode);
    /// True when Draw would put the quad down as a kept copy whose pixels are all opaque and which covers
    /// the whole width x height target from its corner (0, 0): nothing drawn under it would show.
    bool CoversTarget(const Texture& texture, const PixelRect& source, Vec2 origin, Vec2 axisX, Vec2 axisY,
                      const Color corners[4], int sdlBlendMode, int width, int height) const;
    /// Drops copies unused in the frame that just ended.
    void BeginFrame();
    void Clear();

    std::size_t entries() const { return cache.size(); }
    std::size_t pixels() const { return totalPixels; }
    /// Copies made since the cache was created (benchmarks, tests).
    std::size_t bakes() const { return bakeCount; }
    /// Quads drawn without a copy because their picture was animating (benchmarks, tests).
    std::size_t directDraws() const { return directCount; }

private:
    struct Key {
        std::uint64_t texture;
        std::uint64_t version;
        int src[4];
        int axes[4];
        std::uint32_t colors[4];
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    static Key MakeKey(const Texture& texture, const PixelRect& source, Vec2 axisX, Vec2 axisY,
                       const Color corners[4]);
    struct Entry {
        std::shared_ptr<Texture> baked;
        int offsetX = 0;
        int offsetY = 0;
        long long lastFrame = 0;
        /// Every pixel of the copy is opaque: blended over the target it replaces it, so it is copied
        /// without blending (the renderer's fastest path; a full-screen backdrop costs a copy, not a blend).
        bool opaque = false;
    };
    /// The last miss of one picture (texture and source rectangle).
    struct Miss {
        /// Never a frame the cache counts, so a picture first seen in the cache's first frame is not taken
        /// for one that missed the frame before.
        long long frame = std::numeric_limits<long long>::min();
        Key key{};
        bool animating = false;
    };
    std::unordered_map<Key, Entry, KeyHash> cache;
    std::unordered_map<Key, Miss, KeyHash> misses;
    long long frame = 0;
    std::size_t totalPixels = 0;
    std::size_t bakeCount = 0;
    std::size_t directCount = 0;
};

} // namespace eng
