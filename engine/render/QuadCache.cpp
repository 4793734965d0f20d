#include "engine/render/QuadCache.h"

#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

struct Rgba {
    float r, g, b, a;
};

Rgba Unpack(std::uint32_t c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

/// Clamped texel fetch for one bake.
struct Source {
    const std::uint32_t* texels;
    int stride;
    int x0, y0, x1, y1; // inclusive bounds of the source rectangle (inside the texture)
    bool clampEdges;
    std::uint32_t At(int x, int y) const {
        if (clampEdges) {
            x = x < x0 ? x0 : (x > x1 ? x1 : x);
            y = y < y0 ? y0 : (y > y1 ? y1 : y);
        } else if (x < x0 || x > x1 || y < y0 || y > y1) {
            return 0u;
        }
        return texels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
    }
};

/// Bilinear sample at texel coordinates (u, v) (texel centres at +0.5), straight alpha out.
inline std::uint32_t Bilinear(const Source& src, float u, float v) {
    const float fu = std::floor(u), fv = std::floor(v);
    const int x = static_cast<int>(fu), y = static_cast<int>(fv);
    const int fx = static_cast<int>((u - fu) * 256.0f), fy = static_cast<int>((v - fv) * 256.0f);
    const std::uint32_t p00 = src.At(x, y), p10 = src.At(x + 1, y), p01 = src.At(x, y + 1),
                        p11 = src.At(x + 1, y + 1);
    const int w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    const std::uint32_t opaque = p00 & p10 & p01 & p11;
    if ((opaque >> 24) == 0xFFu) {
        // All four opaque (the inside of most pictures): plain interpolation.
        auto ch = [&](int shift) {
            return static_cast<std::uint32_t>((((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                                               ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11 +
                                               32768) >>
                                              16);
        };
        return 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
    // Weighted by alpha, so transparent texels lend no colour.
    const int a00 = static_cast<int>(p00 >> 24) * w00, a10 = static_cast<int>(p10 >> 24) * w10;
    const int a01 = static_cast<int>(p01 >> 24) * w01, a11 = static_cast<int>(p11 >> 24) * w11;
    const long long sum = static_cast<long long>(a00) + a10 + a01 + a11;
    if (sum <= 0)
        return 0u;
    const float inv = 1.0f / static_cast<float>(sum);
    auto ch = [&](int shift) {
        long long acc = static_cast<long long>((p00 >> shift) & 0xFF) * a00 +
                        static_cast<long long>((p10 >> shift) & 0xFF) * a10 +
                        static_cast<long long>((p01 >> shift) & 0xFF) * a01 +
                        static_cast<long long>((p11 >> shift) & 0xFF) * a11;
        return static_cast<std::uint32_t>(static_cast<float>(acc) * inv + 0.5f);
    };
    const std::uint32_t alpha = static_cast<std::uint32_t>((sum + 32768) >> 16);
    return (std::min(alpha, 255u) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

inline std::uint32_t Modulate(std::uint32_t p, const Rgba& t) {
    auto ch = [](std::uint32_t v, float k) {
        return static_cast<std::uint32_t>(static_cast<float>(v) * k + 0.5f);
    };
    return (ch(p >> 24, t.a) << 24) | (ch((p >> 16) & 0xFF, t.r) << 16) | (ch((p >> 8) & 0xFF, t.g) << 8) |
           ch(p & 0xFF, t.b);
}

/// The x range [lo, hi] where a + b x stays within [from, to]; false when none.
bool Span(float a, float b, float from, float to, float& lo, float& hi) {
    if (std::fabs(b) < 1e-12f) {
        if (a < from || a > to)
            return false;
        return true;
    }
    float x0 = (from - a) / b, x1 = (to - a) / b;
    if (x0 > x1)
        std::swap(x0, x1);
    lo = std::max(lo, x0);
    hi = std::min(hi, x1);
    return lo <= hi;
}

void Bake(const Texture& texture, const PixelRect& src, Vec2 ex, Vec2 ey, int ix0, int iy0, int w, int h,
          bool aligned, bool nearest, const Rgba c[4], bool uniform, bool white,
          std::vector<std::uint32_t>& out) {
    const int tw = texture.width(), th = texture.height();
    Source source{texture.pixels().data(),
                  tw,
                  std::max(src.x, 0),
                  std::max(src.y, 0),
                  std::min(src.x + src.w, tw) - 1,
                  std::min(src.y + src.h, th) - 1,
                  aligned};
    if (source.x1 < source.x0 || source.y1 < source.y0)
        return;
    const float det = ex.x * ey.y - ey.x * ex.y;
    const float inv = 1.0f / det;
    // s and t (texture-normalised) are linear in the pixel's x along a row: s = sA + sB x, t = tA + tB x.
    const float sB = ey.y * inv, tB = -ex.y * inv;
    // Turned quads sample half a texel past the edge so it fades out smoothly.
    const float padS = aligned ? 0.0f : 0.5f / static_cast<float>(src.w);
    const float padT = aligned ? 0.0f : 0.5f / static_cast<float>(src.h);
    const float sw = static_cast<float>(src.w), sh = static_cast<float>(src.h);
    for (int py = 0; py < h; ++py) {
        const float y = static_cast<float>(iy0 + py) + 0.5f;
        const float sA = -y * ey.x * inv, tA = y * ex.x * inv;
        float lo = -1e30f, hi = 1e30f;
        if (!Span(sA, sB, -padS, 1.0f + padS, lo, hi) || !Span(tA, tB, -padT, 1.0f + padT, lo, hi))
            continue;
        int first = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)) - ix0);
        int last = std::min(w - 1, static_cast<int>(std::floor(hi - 0.5f)) - ix0);
        std::uint32_t* row = &out[static_cast<size_t>(py) * static_cast<size_t>(w)];
        for (int px = first; px <= last; ++px) {
            const float x = static_cast<float>(ix0 + px) + 0.5f;
            const float s = sA + sB * x, t = tA + tB * x;
            // Hard edges: a pixel belongs to an aligned quad when its centre is inside.
            if (aligned && (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f))
                continue;
            std::uint32_t p;
            if (nearest)
                p = source.At(src.x + static_cast<int>(std::floor(s * sw)),
                              src.y + static_cast<int>(std::floor(t * sh)));
            else
                p = Bilinear(source, static_cast<float>(src.x) + s * sw - 0.5f,
                             static_cast<float>(src.y) + t * sh - 0.5f);
            if (!(p >> 24))
                continue;
            if (!white) {
                Rgba tint = c[0];
                if (!uniform) {
                    // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (t runs down).
                    const float sc = std::clamp(s, 0.0f, 1.0f), tc = std::clamp(t, 0.0f, 1.0f);
                    auto lerp = [](const Rgba& a, const Rgba& b, float k) {
                        return Rgba{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                                    a.a + (b.a - a.a) * k};
                    };
                    tint = lerp(lerp(c[3], c[2], sc), lerp(c[0], c[1], sc), tc);
                }
                p = Modulate(p, tint);
                if (!(p >> 24))
                    continue;
            }
            row[px] = p;
        }
    }
}

} // namespace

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
    cache.clear();
    misses.clear();
    totalPixels = 0;
}

bool QuadCache::Draw(RenderDevice& device, const Texture& texture, const PixelRect& src, Vec2 origin,
                     Vec2 axisX, Vec2 axisY, const Color corners[4], int blendMode) {
    if (!texture.hasPixels() || src.w <= 0 || src.h <= 0)
        return false;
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
    // Whole-pixel placement: every copy is baked for an origin on a pixel corner.
    const int ox = static_cast<int>(std::lround(origin.x));
    const int oy = static_cast<int>(std::lround(origin.y));

    // A picture at its own size, untinted, needs no copy: whole-pixel blits are the renderer's fast path.
    if (key.axes[0] == src.w * static_cast<int>(kQuantum) && key.axes[1] == 0 && key.axes[2] == 0 &&
        key.axes[3] == src.h * static_cast<int>(kQuantum) && key.colors[0] == 0xFFFFFFFFu &&
        key.colors[1] == 0xFFFFFFFFu && key.colors[2] == 0xFFFFFFFFu && key.colors[3] == 0xFFFFFFFFu) {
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
        if (miss.animating) {
            ++directCount;
            return false;
        }
        // The baked edges, exactly as keyed, so equal keys always give equal pictures.
        const Vec2 ex{static_cast<float>(key.axes[0]) / kQuantum, static_cast<float>(key.axes[1]) / kQuantum};
        const Vec2 ey{static_cast<float>(key.axes[2]) / kQuantum, static_cast<float>(key.axes[3]) / kQuantum};
        const float det = ex.x * ey.y - ey.x * ex.y;
        if (std::fabs(det) < 1e-6f)
            return true; // degenerate: nothing to draw
        const float minX = std::min({0.0f, ex.x, ey.x, ex.x + ey.x}),
                    maxX = std::max({0.0f, ex.x, ey.x, ex.x + ey.x});
        const float minY = std::min({0.0f, ex.y, ey.y, ex.y + ey.y}),
                    maxY = std::max({0.0f, ex.y, ey.y, ex.y + ey.y});
        const int ix0 = static_cast<int>(std::floor(minX)), ix1 = static_cast<int>(std::ceil(maxX));
        const int iy0 = static_cast<int>(std::floor(minY)), iy1 = static_cast<int>(std::ceil(maxY));
        const int w = ix1 - ix0, h = iy1 - iy0;
        if (w <= 0 || h <= 0)
            return true;
        const bool unturned = std::fabs(ex.y) < 1e-3f && std::fabs(ey.x) < 1e-3f;
        if (static_cast<long long>(w) * h > (unturned ? kMaxBakedAlignedPixels : kMaxBakedPixels))
            return false;
        if (totalPixels + static_cast<std::size_t>(w) * h > kMaxTotalPixels)
            return false;

        // Axis-aligned quads keep hard edges and clamp at the source's border (stretched backdrops stay
        // seamless); turned ones fade to transparent across their edges.
        const bool aligned = std::fabs(ex.y) < 1e-3f && std::fabs(ey.x) < 1e-3f;
        const bool nearest = texture.filterMode == FilterMode::Point;
        const Rgba c[4] = {Unpack(key.colors[0]), Unpack(key.colors[1]), Unpack(key.colors[2]),
                           Unpack(key.colors[3])};
        const bool uniform = key.colors[0] == key.colors[1] && key.colors[1] == key.colors[2] &&
                             key.colors[2] == key.colors[3];
        const bool white = uniform && key.colors[0] == 0xFFFFFFFFu;
        std::vector<std::uint32_t> out(static_cast<size_t>(w) * h, 0u);
        Bake(texture, src, ex, ey, ix0, iy0, w, h, aligned, nearest, c, uniform, white, out);
        Entry entry;
        entry.opaque = std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return (p >> 24) == 0xFFu; });
        entry.baked = std::make_shared<Texture>(w, h, std::move(out));
        entry.baked->filterMode = FilterMode::Point;
        entry.offsetX = ix0;
        entry.offsetY = iy0;
        totalPixels += static_cast<std::size_t>(w) * h;
        ++bakeCount;
        found = cache.emplace(key, std::move(entry)).first;
    }
    Entry& e = found->second;
    e.lastFrame = frame;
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
