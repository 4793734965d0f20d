/*
 * Keeps images as 32-bit pixels in memory and turns them into SDL textures when they are drawn.
 * Pixels come from the constructor, from SetPixels, or from a deferred maker that EnsurePixels
 * runs or waits for, so code here calls it before reading `data`. Bind caches one device copy,
 * tagged with the device's serial, and makes a new one when the serial differs. Waiting quads are
 * flushed before pixels they may read are replaced or freed. Render textures skip the memory side:
 * their contents exist only in the device copy.
 */
#include "engine/render/Texture.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/QuadCache.h"
#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <system_error>

namespace eng {

namespace {

// Runs only when a device copy is made, so a later change of `filterMode` does not reach a copy
// that already exists.
void ApplyFilter(SDL_Texture* texture, FilterMode mode) {
    SDL_SetTextureScaleMode(texture, mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

// Exists for its initializer, which registers the loader during static initialization; the value
// itself means nothing.
const bool registered = [] {
    Assets::RegisterKind("rendertexture", &RenderTexture::Load);
    return true;
}();

// A plain counter, not an atomic one: textures must not be constructed on two threads at once.
std::uint64_t nextTextureSerial = 1;

} // namespace

// Negative sizes become 0, and a buffer that is too long is cut: 4x2 always ends with 8 pixels.
Texture::Texture(int width, int height, std::vector<std::uint32_t> argbPixels)
    : w(width > 0 ? width : 0), h(height > 0 ? height : 0), data(std::move(argbPixels)),
      textureSerial(nextTextureSerial++) {
    // A short buffer would make the upload read past its end: pad with transparent pixels.
    data.resize(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
}

Texture::Texture(int width, int height)
    : w(width > 0 ? width : 0), h(height > 0 ? height : 0), textureSerial(nextTextureSerial++) {}

Texture::Texture(int width, int height, std::function<std::vector<std::uint32_t>()> makePixels)
    : w(width > 0 ? width : 0), h(height > 0 ? height : 0), pendingPixels(std::move(makePixels)),
      textureSerial(nextTextureSerial++) {
    // With an empty function nothing would ever fill `data`, so it becomes transparent at once.
    if (!pendingPixels)
        data.resize(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
}

void Texture::MakePixelsAhead() const {
    if (!pendingPixels || ahead.valid())
        return;
    try {
        // The function is copied into the task, so `pendingPixels` is still whole if the launch
        // throws. It runs on another thread and must not touch state that others change meanwhile.
        ahead = std::async(std::launch::async, pendingPixels);
    } catch (const std::system_error&) {
        return; // no thread to be had: made on first use
    }
    // Left set, it would run a second time once `ahead` had been consumed.
    pendingPixels = nullptr;
}

void Texture::EnsurePixels() const {
    if (ahead.valid()) {
        // Waits for the thread and rethrows what the maker threw. Afterwards `ahead` is no longer
        // valid, so later calls return early.
        data = ahead.get();
    } else if (pendingPixels) {
        // Taken out before the call, so a maker that throws or comes back here is not run twice.
        auto make = std::move(pendingPixels);
        pendingPixels = nullptr;
        data = make();
    } else {
        return;
    }
    // A short buffer would make the upload read past its end: pad with transparent pixels.
    data.resize(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
}

// If pixels are still being made ahead, destroying `ahead` waits for that task to end.
Texture::~Texture() {
    // Drawing that waits may still read these pixels.
    QuadCache::FlushWaiting();
    ReleaseDeviceCopy();
}

void Texture::ReleaseDeviceCopy() const {
    // A copy made on a device that is gone was freed with that device's renderer.
    RenderDevice* device = RenderDevice::Current();
    if (deviceTexture && device && device->serial() == deviceSerial)
        SDL_DestroyTexture(deviceTexture);
    deviceTexture = nullptr;
    deviceSerial = 0;
}

std::uint32_t Texture::GetPixel(int x, int y) const {
    EnsurePixels();
    // `data` stays empty for a render texture, which therefore reads as 0 everywhere.
    if (x < 0 || y < 0 || x >= w || y >= h || data.empty())
        return 0;
    return data[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

const std::vector<std::uint32_t>& Texture::premultipliedPixels() const {
    EnsurePixels();
    if (premultipliedVersion != pixelVersion || premultiplied.size() != data.size()) {
        // Waiting quads may still sample the old buffer, which the resize can move and the loop
        // overwrites.
        QuadCache::FlushWaiting();
        premultiplied.resize(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::uint32_t p = data[i], a = p >> 24;
            if (a == 255u) {
                premultiplied[i] = p;
                continue;
            }
            auto ch = [a](std::uint32_t c) {
                // Rounded division by 255 without dividing: c = 100, a = 130 gives 13128, then
                // (13128 + 51) >> 8 = 51, where 13000 / 255 is 50.98.
                const std::uint32_t x = c * a + 128u;
                return (x + (x >> 8)) >> 8;
            };
            premultiplied[i] = a == 0u ? 0u
                                       : (a << 24) | (ch((p >> 16) & 0xFFu) << 16) | (ch((p >> 8) & 0xFFu) << 8) |
                                             ch(p & 0xFFu);
        }
        premultipliedVersion = pixelVersion;
    }
    return premultiplied;
}

void Texture::SetPixels(std::vector<std::uint32_t> argbPixels) {
    QuadCache::FlushWaiting();
    pendingPixels = nullptr;
    // Also leaves `ahead` invalid; otherwise the next EnsurePixels would put the old pixels over
    // the new ones.
    if (ahead.valid())
        ahead.get(); // replaced: the pixels being made are dropped
    data = std::move(argbPixels);
    data.resize(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    // Two separate signals: `dirty` makes Bind upload again, the version makes premultipliedPixels
    // rebuild.
    dirty = true;
    ++pixelVersion;
}

SDL_Texture* Texture::Bind(RenderDevice& device) const {
    // Checked before EnsurePixels, so an empty texture never runs its maker here.
    if (w == 0 || h == 0)
        return nullptr;
    EnsurePixels();
    if (deviceTexture && deviceSerial == device.serial()) {
        if (dirty) {
            SDL_UpdateTexture(deviceTexture, nullptr, data.data(), w * 4);
            dirty = false;
        }
        return deviceTexture;
    }
    // Only forgotten, not destroyed: a copy from another device belongs to that device's renderer.
    deviceTexture = nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(device.sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!made) {
        // Only the message is limited to once; each later Bind tries to create the texture again.
        if (!failedOnce)
            Log::Error("Texture '" + address + "' (" + std::to_string(w) + "x" + std::to_string(h) +
                       "): the renderer cannot make it: " + SDL_GetError());
        failedOnce = true;
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, data.data(), w * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    ApplyFilter(made, filterMode);
    deviceTexture = made;
    deviceSerial = device.serial();
    dirty = false;
    return made;
}

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {}

// Unlike the base version it uploads nothing, as there are no pixels in memory.
SDL_Texture* RenderTexture::Bind(RenderDevice& device) const {
    if (w == 0 || h == 0)
        return nullptr;
    if (deviceTexture && deviceSerial == device.serial())
        return deviceTexture;
    deviceTexture = nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(device.sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!made) {
        if (!failedOnce)
            Log::Error("RenderTexture '" + address + "' (" + std::to_string(w) + "x" + std::to_string(h) +
                       "): the renderer cannot make a render target: " + SDL_GetError());
        failedOnce = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    ApplyFilter(made, filterMode);
    // A fresh target holds whatever the driver left there: start from transparent.
    SDL_Texture* before = SDL_GetRenderTarget(device.sdl());
    SDL_SetRenderTarget(device.sdl(), made);
    SDL_SetRenderDrawColor(device.sdl(), 0, 0, 0, 0);
    SDL_RenderClear(device.sdl());
    // Bind can be called while another target is being drawn into, so that target is put back.
    SDL_SetRenderTarget(device.sdl(), before);
    deviceTexture = made;
    deviceSerial = device.serial();
    return made;
}

bool RenderTexture::ReadPixels(std::vector<std::uint32_t>& out) const {
    RenderDevice* device = RenderDevice::Current();
    // Never creates the copy: without one for the current device there is nothing to read, and
    // `out` is left untouched.
    if (!device || !deviceTexture || deviceSerial != device->serial())
        return false;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    SDL_Texture* before = SDL_GetRenderTarget(device->sdl());
    SDL_SetRenderTarget(device->sdl(), deviceTexture);
    bool ok = SDL_RenderReadPixels(device->sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) == 0;
    SDL_SetRenderTarget(device->sdl(), before);
    return ok;
}

AssetPtr RenderTexture::Load(const AssetSource& source, std::string& error) {
    auto size = [&](const char* key, int& out) {
        auto it = source.entry.find(key);
        // A number written as 256.0 is refused too, since it parses as floating point.
        if (it == source.entry.end() || !it->is_number_integer())
            return error = std::string("expected \"") + key + "\" as a whole number", false;
        // Read wide so the range check comes before narrowing: 4294967552 would otherwise turn
        // into 256 as an int.
        long long v = it->get<long long>();
        if (v < 1 || v > 4096)
            return error = std::string("\"") + key + "\" must be 1..4096", false;
        out = static_cast<int>(v);
        return true;
    };
    int width = 0, height = 0;
    // Stops at the first bad key, so `error` speaks of the width when both are wrong.
    if (!size("width", width) || !size("height", height))
        return nullptr;
    return std::make_shared<RenderTexture>(width, height);
}

} // namespace eng
