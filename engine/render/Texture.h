#pragma once

#include "engine/core/Asset.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;

namespace eng {

class RenderDevice;

/// How a texture is sampled when drawn larger or smaller than its pixels.
enum class FilterMode { Point, Bilinear };

/// An RGBA image that the renderer can draw. Pixels are kept in memory (32-bit 0xAARRGGBB, straight alpha,
/// rows from the top), so a texture can be built before any render device exists and outlives devices;
/// the device copy is made on first draw and again whenever the device changes.
class Texture : public Asset {
public:
    Texture(int width, int height, std::vector<std::uint32_t> argbPixels);
    /// A texture whose pixels are made by `makePixels` when first needed (drawn, read or saved); until then
    /// it holds only its size.
    Texture(int width, int height, std::function<std::vector<std::uint32_t>()> makePixels);
    ~Texture() override;

    int width() const { return w; }
    int height() const { return h; }
    const std::vector<std::uint32_t>& pixels() const {
        EnsurePixels();
        return data;
    }
    /// The pixels with each colour channel multiplied by the pixel's alpha (round(c a / 255)), made when
    /// first asked for and again after the pixels change. Software drawing of quads that change every frame
    /// samples these, so transparent pixels lend no colour to their neighbours.
    const std::vector<std::uint32_t>& premultipliedPixels() const;
    /// True while the pixels are still to be made.
    bool pixelsPending() const { return static_cast<bool>(pendingPixels) || ahead.valid(); }
    /// Starts making deferred pixels on a thread of their own, for a texture soon to be drawn (a window's
    /// first sheets while the window opens); their first use waits for them. Nothing when they are made
    /// or being made already, or when no thread can be had (they are then made on first use).
    void MakePixelsAhead() const;
    /// The pixel at (x, y), y from the top; 0 outside the image.
    std::uint32_t GetPixel(int x, int y) const;
    /// Replaces the pixels (same size); the device copy is refreshed on the next draw.
    void SetPixels(std::vector<std::uint32_t> argbPixels);

    FilterMode filterMode = FilterMode::Bilinear;

    /// Unique for the life of the process (caches key on it: an address may be reused).
    std::uint64_t serial() const { return textureSerial; }
    /// Counts pixel changes.
    std::uint64_t version() const { return pixelVersion; }
    /// True when the pixels live in memory (not for render textures).
    virtual bool hasPixels() const { return true; }

    /// The device copy, made (or refreshed) on demand. Null when the device cannot make it (logged once).
    virtual SDL_Texture* Bind(RenderDevice& device) const;

protected:
    /// For render textures, which have no memory copy.
    Texture(int width, int height);
    void ReleaseDeviceCopy() const;

    /// Makes deferred pixels now (once).
    void EnsurePixels() const;

    int w = 0;
    int h = 0;
    mutable std::vector<std::uint32_t> data;
    mutable std::function<std::vector<std::uint32_t>()> pendingPixels;
    /// The pixels MakePixelsAhead is making.
    mutable std::future<std::vector<std::uint32_t>> ahead;
    mutable std::vector<std::uint32_t> premultiplied;
    /// The pixel version `premultiplied` was made from (none yet: never equal to a version).
    mutable std::uint64_t premultipliedVersion = ~0ull;
    mutable SDL_Texture* deviceTexture = nullptr;
    mutable std::uint64_t deviceSerial = 0;
    mutable bool dirty = true;
    mutable bool failedOnce = false;
    std::uint64_t textureSerial;
    std::uint64_t pixelVersion = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

/// A texture that a camera draws into; the UI shows it through a raw image. Its device copy is a render
/// target, cleared on creation; the contents live only on the device.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);

    SDL_Texture* Bind(RenderDevice& device) const override;
    bool hasPixels() const override { return false; }
    /// Reads the current contents back (0xAARRGGBB, rows from the top). False without a device copy.
    bool ReadPixels(std::vector<std::uint32_t>& out) const;

    /// Kind "rendertexture": {"kind": "rendertexture", "width": 256, "height": 256}.
    static AssetPtr Load(const struct AssetSource& source, std::string& error);
};

} // namespace eng
