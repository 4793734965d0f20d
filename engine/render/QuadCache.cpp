#include "engine/render/QuadCache.h"

#include "engine/render/QuadRaster.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace eng {

namespace {

/// A turned copy larger than this is drawn directly: baking it would cost more than it saves.
constexpr long long kMaxBakedPixels = 1024 * 1024;
/// Unturned copies may cover a whole phone screen (1440 x 3200): a stretched full-screen backdrop is baked
/// once and then copied, instead of being scaled and blended by the renderer every frame.
constexpr long long kMaxBakedAlignedPixels = 1440LL * 3200LL;
/// Memory bound for all copies together (4 bytes each).
constexpr std::size_t kMaxTotalPixels = 24u * 1024u * 1024u;
/// Edges are matched to 1/16 of a pixel.
constexpr float kQuantum = 16.0f;

std::uint32_t Pack(Color c) {
    auto ch = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return (ch(c.a) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

/// The cache holding drawings that wait, if any (one screen is drawn at a time).
QuadCache* withWaiting = nullptr;

} // namespace

QuadCache::~QuadCache() {
    // The screen goes with the device: what waits is dropped.
    if (withWaiting == this)
        withWaiting = nullptr;
}

void QuadCache::FlushWaiting() {
    if (withWaiting)
        withWaiting->Flush();
}

void QuadCache::Flush() {
    if (withWaiting == this)
        withWaiting = nullptr;
    if (waiting.empty())
        return;
    // Taken first: a flush asked for while these run finds nothing to do.
    std::vector<Waiting> ops;
    ops.swap(waiting);
    for (const Waiting& op : ops)
        Run(op);
    ops.clear();
    if (waiting.empty())
        waiting.swap(ops); // keeps the list's room for the next frame
}

void QuadCache::Run(const Waiting& op) {
    if (op.drawn) {
        op.raster.Draw(op.target, op.targetStride, op.x, op.y, op.clipX0, op.clipY0, op.clipX1, op.clipY1,
                       op.write);
        return;
    }
    if (!op.opaque) {
        QuadRaster::BlendPicture(op.pixels, op.stride, op.w, op.h, op.target, op.targetStride, op.x, op.y,
                                 op.clipX0, op.clipY0, op.clipX1, op.clipY1);
        return;
    }
    const int x0 = std::max(op.clipX0, op.x), x1 = std::min(op.clipX1, op.x + op.w);
    const int y0 = std::max(op.clipY0, op.y), y1 = std::min(op.clipY1, op.y + op.h);
    for (int row = y0; row < y1; ++row)
        std::memcpy(op.target + static_cast<std::ptrdiff_t>(row) * op.targetStride + x0,
                    op.pixels + static_cast<std::ptrdiff_t>(row - op.y) * op.stride + (x0 - op.x),
                    static_cast<std::size_t>(std::max(0, x1 - x0)) * sizeof(std::uint32_t));
}

void QuadCache::Wait(Waiting op) {
    if (withWaiting && withWaiting != this)
        withWaiting->Flush();
    withWaiting = this;
    waiting.push_back(std::move(op));
}

/// A drawing waiting to go onto `screen`, inside its clip rectangle of now.
QuadCache::Waiting QuadCache::OnScreen(const RenderDevice::Pixels& screen) {
    Waiting op;
    op.target = screen.data;
    op.targetStride = screen.stride;
    op.clipX0 = screen.clipX0;
    op.clipY0 = screen.clipY0;
    op.clipX1 = screen.clipX1;
    op.clipY1 = screen.clipY1;
    return op;
}

/// Draws the quad straight into a software screen in memory, as its baked copy would be blitted. False
/// when the screen is out of reach (a render texture) or the blend is not one of ours.
bool QuadCache::DrawDirect(RenderDevice& device, const QuadRaster& raster, int ox, int oy, int blendMode) {
    QuadRaster::Write write;
    if (blendMode == SDL_BLENDMODE_BLEND)
        write = QuadRaster::Write::Blend;
    else if (blendMode == SDL_BLENDMODE_ADD)
        write = QuadRaster::Write::Add;
    else
        return false;
    RenderDevice::Pixels screen;
    if (!device.ScreenPixels(screen))
        return false;
    Waiting op = OnScreen(screen);
    op.drawn = true;
    op.raster = raster;
    op.write = write;
    op.x = ox;
    op.y = oy;
    Wait(std::move(op));
    return true;
}

/// Puts a straight-alpha picture down unscaled on a software screen in memory, as SDL would blit it
/// (copied when `opaque`, else blended). False when the screen is out of reach.
bool QuadCache::PutDown(RenderDevice& device, std::shared_ptr<const Texture> keep, const std::uint32_t* pixels,
                        int stride, int w, int h, int x, int y, bool opaque) {
    RenderDevice::Pixels screen;
    if (!device.ScreenPixels(screen))
        return false;
    // A kept opaque copy over the whole screen, unclipped, hides everything drawn before it.
    if (opaque && keep && x <= 0 && y <= 0 && x + w >= screen.width && y + h >= screen.height &&
        screen.clipX0 == 0 && screen.clipY0 == 0 && screen.clipX1 == screen.width &&
        screen.clipY1 == screen.height) {
        coveredCount += waiting.size();
        std::vector<Waiting> covered;
        covered.swap(waiting);
    }
    Waiting op = OnScreen(screen);
    op.keep = std::move(keep);
    op.pixels = pixels;
    op.stride = stride;
    op.w = w;
    op.h = h;
    op.x = x;
    op.y = y;
    op.opaque = opaque;
    Wait(std::move(op));
    return true;
}


std::size_t QuadCache::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = k.texture * 0x9E3779B97F4A7C15ull ^ (k.version + 0x632BE59BD9B4E019ull);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    for (int v : k.src)
        mix(static_cast<std::uint32_t>(v));
    for (int v : k.axes)
        mix(static_cast<std::uint32_t>(v));
    for (std::uint32_t v : k.colors)
        mix(v);
    return static_cast<std::size_t>(h);
}

void QuadCache::BeginFrame() {
    Flush();
    ++frame;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.lastFrame < frame - 1) {
            totalPixels -= static_cast<std::size_t>(it->second.baked->width()) * it->second.baked->height();
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(misses, [this](const auto& kv) { return kv.second.frame < frame - 2; });
}

void QuadCache::Clear() {
    Flush();
    cache.clear();
    misses.clear();
    totalPixels = 0;
}

QuadCache::Key QuadCache::MakeKey(const Texture& texture, const PixelRect& src, Vec2 axisX, Vec2 axisY,
                                  const Color corners[4]) {
    Key key{};
    key.texture = texture.serial();
    key.version = texture.version();
    key.src[0] = src.x;
    key.src[1] = src.y;
    key.src[2] = src.w;
    key.src[3] = src.h;
    key.axes[0] = static_cast<int>(std::lround(axisX.x * kQuantum));
    key.axes[1] = static_cast<int>(std::lround(axisX.y * kQuantum));
    key.axes[2] = static_cast<int>(std::lround(axisY.x * kQuantum));
    key.axes[3] = static_cast<int>(std::lround(axisY.y * kQuantum));
    for (int i = 0; i < 4; ++i)
        key.colors[i] = Pack(corners[i]);
    return key;
}

bool QuadCache::CoversTarget(const Texture& texture, const PixelRect& src, Vec2 origin, Vec2 axisX, Vec2 axisY,
                             const Color corners[4], int blendMode, int width, int height) const {
    if (!texture.hasPixels() || src.w <= 0 || src.h <= 0 ||
        (blendMode != SDL_BLENDMODE_BLEND && blendMode != SDL_BLENDMODE_NONE))
        return false;
    auto found = cache.find(MakeKey(texture, src, axisX, axisY, corners));
    if (found == cache.end() || !found->second.opaque)
        return false;
    const Entry& e = found->second;
    const int x = static_cast<int>(std::lround(origin.x)) + e.offsetX;
    const int y = static_cast<int>(std::lround(origin.y)) + e.offsetY;
    return x <= 0 && y <= 0 && x + e.baked->width() >= width && y + e.baked->height() >= height;
}

bool QuadCache::Draw(RenderDevice& device, const Texture& texture, const PixelRect& src, Vec2 origin,
                     Vec2 axisX, Vec2 axisY, const Color corners[4], int blendMode) {
    if (!texture.hasPixels() || src.w <= 0 || src.h <= 0)
        return false;
    const Key key = MakeKey(texture, src, axisX, axisY, corners);
    // Whole-pixel placement: every copy is baked for an origin on a pixel corner.
    const int ox = static_cast<int>(std::lround(origin.x));
    const int oy = static_cast<int>(std::lround(origin.y));

    // A picture at its own size, untinted, needs no copy: whole-pixel blits are the renderer's fast path.
    if (key.axes[0] == src.w * static_cast<int>(kQuantum) && key.axes[1] == 0 && key.axes[2] == 0 &&
        key.axes[3] == src.h * static_cast<int>(kQuantum) && key.colors[0] == 0xFFFFFFFFu &&
        key.colors[1] == 0xFFFFFFFFu && key.colors[2] == 0xFFFFFFFFu && key.colors[3] == 0xFFFFFFFFu) {
        if (blendMode == SDL_BLENDMODE_BLEND && src.x >= 0 && src.y >= 0 && src.x + src.w <= texture.width() &&
            src.y + src.h <= texture.height() &&
            PutDown(device, nullptr,
                    texture.pixels().data() + static_cast<std::ptrdiff_t>(src.y) * texture.width() + src.x,
                    texture.width(), src.w, src.h, ox, oy, false))
            return true;
        Flush();
        SDL_Texture* t = texture.Bind(device);
        if (!t)
            return false;
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(blendMode));
        SDL_Rect srcRect{src.x, src.y, src.w, src.h};
        SDL_Rect dst{ox, oy, src.w, src.h};
        SDL_RenderCopy(device.sdl(), t, &srcRect, &dst);
        return true;
    }

    auto found = cache.find(key);
    if (found == cache.end()) {
        // The same picture missed last frame with another quad: it is animating; draw it directly.
        Key picture{};
        picture.texture = key.texture;
        picture.version = key.version;
        std::copy(std::begin(key.src), std::end(key.src), std::begin(picture.src));
        Miss& miss = misses[picture];
        if (miss.frame != frame) {
            // Decided once a frame per picture, by its first miss.
            miss.animating = miss.frame == frame - 1 && !(miss.key == key);
            miss.frame = frame;
            miss.key = key;
        }
        // The baked edges, exactly as keyed, so equal keys always give equal pictures.
        const Vec2 ex{static_cast<float>(key.axes[0]) / kQuantum, static_cast<float>(key.axes[1]) / kQuantum};
        const Vec2 ey{static_cast<float>(key.axes[2]) / kQuantum, static_cast<float>(key.axes[3]) / kQuantum};
        QuadRaster raster;
        if (!raster.Setup(texture, src, ex, ey, key.colors, texture.filterMode == FilterMode::Point))
            return true; // degenerate, or a source outside the texture: nothing to draw
        if (miss.animating) {
            ++directCount;
            return DrawDirect(device, raster, ox, oy, blendMode);
        }
        const int w = raster.right() - raster.left(), h = raster.bottom() - raster.top();
        const long long area = static_cast<long long>(w) * h;
        if (area > (raster.aligned() ? kMaxBakedAlignedPixels : kMaxBakedPixels) ||
            totalPixels + static_cast<std::size_t>(area) > kMaxTotalPixels)
            return DrawDirect(device, raster, ox, oy, blendMode);

        std::vector<std::uint32_t> out(static_cast<size_t>(area), 0u);
        raster.Draw(out.data(), w, -raster.left(), -raster.top(), 0, 0, w, h, QuadRaster::Write::Store);
        Entry entry;
        entry.opaque = std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return (p >> 24) == 0xFFu; });
        entry.baked = std::make_shared<Texture>(w, h, std::move(out));
        entry.baked->filterMode = FilterMode::Point;
        entry.offsetX = raster.left();
        entry.offsetY = raster.top();
        totalPixels += static_cast<std::size_t>(area);
        ++bakeCount;
        found = cache.emplace(key, std::move(entry)).first;
    }
    Entry& e = found->second;
    e.lastFrame = frame;
    // Where the screen is in reach the copy is put down by our own blend (the same pixels as SDL's, several
    // times faster) or copied row by row (kept in the processor's cache for what is drawn over it next).
    if (blendMode == SDL_BLENDMODE_BLEND &&
        PutDown(device, e.baked, e.baked->pixels().data(), e.baked->width(), e.baked->width(),
                e.baked->height(), ox + e.offsetX, oy + e.offsetY, e.opaque))
        return true;
    Flush();
    SDL_Texture* t = e.baked->Bind(device);
    if (!t)
        return false;
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    const bool copy = e.opaque && blendMode == SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(t, copy ? SDL_BLENDMODE_NONE : static_cast<SDL_BlendMode>(blendMode));
    SDL_Rect dst{ox + e.offsetX, oy + e.offsetY, e.baked->width(), e.baked->height()};
    SDL_RenderCopy(device.sdl(), t, nullptr, &dst);
    return true;
}

} // namespace eng
