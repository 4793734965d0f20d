#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/QuadRaster.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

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
/// a software screen in memory; elsewhere (a render texture) the renderer draws the quad itself.
///
/// What it writes into a screen in memory waits in a list, in order, until anything else draws on or reads
/// the device (`Flush`, which the Painter and the device call first) or a texture it reads changes or goes:
/// a kept opaque copy that covers the whole screen, unclipped, drops what waits under it, as nothing of it
/// would show (the world behind a full-screen panel).
class QuadCache {
public:
    QuadCache() = default;
    ~QuadCache();
    QuadCache(const QuadCache&) = delete;
    QuadCache& operator=(const QuadCache&) = delete;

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
    /// Drops copies unused in the frame that just ended (what waits is drawn first).
    void BeginFrame();
    void Clear();
    /// Draws what waits, in order.
    void Flush();
    /// Draws what waits in whichever cache holds some (before a texture's pixels change or it goes).
    static void FlushWaiting();

    std::size_t entries() const { return cache.size(); }
    std::size_t pixels() const { return totalPixels; }
    /// Copies made since the cache was created (benchmarks, tests).
    std::size_t bakes() const { return bakeCount; }
    /// Quads drawn without a copy because their picture was animating (benchmarks, tests).
    std::size_t directDraws() const { return directCount; }
    /// Draws dropped unseen under a later full-screen opaque copy (benchmarks, tests).
    std::size_t coveredDraws() const { return coveredCount; }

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
    /// One drawing into the screen's pixels, waiting: a picture put down (`raster` unused) or a quad drawn
    /// by `raster`. `keep` holds a kept copy's pixels alive; other textures are flushed before they change.
    struct Waiting {
        std::shared_ptr<const Texture> keep;
        const std::uint32_t* pixels = nullptr;
        int stride = 0, w = 0, h = 0, x = 0, y = 0;
        bool opaque = false;
        bool drawn = false;
        QuadRaster raster;
        QuadRaster::Write write = QuadRaster::Write::Blend;
        std::uint32_t* target = nullptr;
        int targetStride = 0;
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    };
    bool PutDown(RenderDevice& device, std::shared_ptr<const Texture> keep, const std::uint32_t* pixels,
                 int stride, int w, int h, int x, int y, bool opaque);
    bool DrawDirect(RenderDevice& device, const QuadRaster& raster, int ox, int oy, int blendMode);
    static Waiting OnScreen(const RenderDevice::Pixels& screen);
    void Wait(Waiting op);
    static void Run(const Waiting& op);

    std::vector<Waiting> waiting;
    std::unordered_map<Key, Entry, KeyHash> cache;
    std::unordered_map<Key, Miss, KeyHash> misses;
    long long frame = 0;
    std::size_t totalPixels = 0;
    std::size_t bakeCount = 0;
    std::size_t directCount = 0;
    std::size_t coveredCount = 0;
};

} // namespace eng
