/*
 * Rasterises a textured parallelogram in software, and blends ready-made straight-alpha pictures
 * onto a pixel buffer. Setup inverts the quad's two edges into 16.16 fixed-point texel steps and
 * sorts its tint into a kind; Draw then clips to the quad's box and picks the DrawRows instance
 * for that kind. DrawRows samples premultiplied texels row by row, tints them and stores, blends
 * or adds the result. Long plain or faded bilinear rows go to an AVX2 loop that must give the same
 * pixels as the scalar one. BlendPicture stands apart from Setup and follows SDL's rounding
 * instead.
 */
#include "engine/render/QuadRaster.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace eng {

namespace {

// Texel coordinates are 16.16 fixed point: the upper bits name the texel, the lower 16 the
// position inside it. Texel 3's centre is 3 * 65536 + 32768.
constexpr std::int64_t kOne = 65536;
constexpr std::int64_t kHalf = 32768;

/// Narrows [lo, hi] to the x where a + b x stays within [from, to]; false when none.
inline bool Span(float a, float b, float from, float to, float& lo, float& hi) {
    // With almost no slope the value is the same along the whole row, so the row is either kept as
    // it is or dropped, and the division below is avoided.
    if (std::fabs(b) < 1e-12f)
        return a >= from && a <= to;
    float x0 = (from - a) / b, x1 = (to - a) / b;
    // A falling slope meets `to` before `from`, so the two ends are put in order.
    if (x0 > x1)
        std::swap(x0, x1);
    lo = std::max(lo, x0);
    hi = std::min(hi, x1);
    return lo <= hi;
}

/// round(v * k / 255) for 0..255 channels.
inline std::uint32_t Mul255(std::uint32_t v, std::uint32_t k) {
    // Exact without a division: 200 * 128 + 128 = 25728, plus 25728 >> 8 = 100 gives 25828, and >>
    // 8 gives 100, as 25600 / 255 = 100.4 does.
    const std::uint32_t x = v * k + 128u;
    return (x + (x >> 8)) >> 8;
}

// A pixel's four channels in the 16-bit lanes of one 64-bit word (alpha, green, red, blue from the top), so
// one multiplication works on all four: a lane holds at most 255 x 256.
constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
// Adds 128, half of 256, to each lane, so the shift by 8 that follows rounds instead of
// truncating.
constexpr std::uint64_t kRound = 0x0080008000800080ull;

// Alpha and green move up by 24 bits to lanes 3 and 2, while red and blue stay in lanes 1 and 0.
// Code that picks out single lanes relies on this order.
inline std::uint64_t Spread(std::uint32_t p) {
    return (static_cast<std::uint64_t>(p & 0xFF00FF00u) << 24) | static_cast<std::uint64_t>(p & 0x00FF00FFu);
}
// Inverse of Spread. Each lane must hold at most 255, since higher bits would spill into another
// channel.
inline std::uint32_t Pack(std::uint64_t m) {
    return static_cast<std::uint32_t>(m | (m >> 24));
}
/// a + (b - a) f / 256 in every lane, rounded; f is 0..256.
inline std::uint64_t Lerp(std::uint64_t a, std::uint64_t b, std::uint64_t f) {
    // The weights add up to 256, so a lane reaches at most 255 * 256 + 128 = 65408 and never
    // carries into its neighbour.
    return ((a * (256u - f) + b * f + kRound) >> 8) & kLanes;
}
/// round(m k / 255) in every lane; k is 0..255.
inline std::uint64_t Scale255(std::uint64_t m, std::uint64_t k) {
    const std::uint64_t x = m * k + kRound;
    // The inner mask removes the bits that the shift brings down from the lane above; without it
    // they would be added to this lane.
    return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

/// A texel of the source, or, outside it, the nearest edge texel (`clamp`) or transparent.
[[gnu::always_inline]] inline std::uint32_t Texel(const std::uint32_t* texels, int stride, int x0, int y0, int x1,
                                                  int y1, bool clamp, int x, int y) {
    // The limits x1 and y1 are inclusive: they name the last texel that may be read.
    if (clamp) {
        x = x < x0 ? x0 : (x > x1 ? x1 : x);
        y = y < y0 ? y0 : (y > y1 ? y1 : y);
    } else if (x < x0 || x > x1 || y < y0 || y > y1) {
        return 0u;
    }
    return texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x)];
}

/// Straight alpha from premultiplied lanes.
inline std::uint32_t Unpremultiply(std::uint64_t m) {
    const std::uint32_t a = static_cast<std::uint32_t>(m >> 48);
    // Opaque pixels are the same in both forms, and alpha 0 must leave here because it would be
    // the divisor below.
    if (a == 255u || a == 0u)
        return Pack(m);
    auto ch = [&](int lane) {
        const std::uint32_t c = static_cast<std::uint32_t>((m >> (16 * lane)) & 0xFFu);
        // Rounding can leave a colour slightly above its alpha, hence the limit. Example: colour
        // 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
        return std::min(255u, (c * 255u + a / 2u) / a);
    };
    return (a << 24) | (ch(1) << 16) | (ch(2) << 8) | ch(0);
}

/// SDL's software blend of a straight-alpha copy: each channel is s a / 256 + d (255 - a) / 256, both
/// rounded down, the source's alpha channel counting as 255; opaque and transparent pixels are exact.
inline std::uint32_t SdlBlend(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0u)
        return d;
    // The sum below would darken an opaque pixel, as 255 * 255 >> 8 is 254, so it is returned as
    // it stands.
    if (a == 255u)
        return s;
    const std::uint32_t na = 255u - a;
    // Red and blue are worked out in one word, 16 bits apart; a product of at most 255 * 255 stays
    // within its 16 bits. Example: 200 at alpha 128 over 100 gives 100 + 49 = 149.
    const std::uint32_t rb =
        ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) + ((((d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    // Or-ing in 0xFF0000 replaces the source's alpha by 255. At alpha 128 over an opaque target
    // the alpha becomes 127 + 126 = 253, because both halves round down.
    const std::uint32_t ag = (((((s >> 8) & 0xFFu) | 0xFF0000u) * a >> 8) & 0xFF00FFu) +
                             (((((d >> 8) & 0xFF00FFu) * na) >> 8) & 0xFF00FFu);
    return rb | (ag << 8);
}

/// One row of a bilinear quad blended over the target, eight pixels at a time with AVX2: the same sums as
/// the scalar loop, lane for lane, so the pixels are the same whichever runs.
struct BlendRow {
    // Premultiplied texels, indexed from the texture's first pixel with `stride` texels to a row.
    const std::uint32_t* texels;
    int stride;
    // Inclusive texel limits of the source, already cut to the texture.
    int x0, y0, x1, y1;
    bool aligned;
    // Source edges in 16.16, the upper ones exclusive. The vector loop tests them for aligned
    // quads alone.
    std::int64_t uMin, uMax, vMin, vMax;
    /// The premultiplied pixel's scale (255: none).
    std::uint32_t fade;
};

bool vectorRows = true;

#if defined(__x86_64__) || defined(__i386__)
// Defined where the vector code is compiled in; the row loops test it before naming any AVX2
// function.
#define BG_QUAD_AVX2 1

bool HasAvx2() {
    // The processor is asked once, while the switch is read on each call, so SetVectorRows takes
    // effect from the next row.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && vectorRows;
}

/// Whether a row of `n` pixels from (u, v) keeps every texel coordinate the vector loop works out within
/// 32 bits.
bool FitsVectors(std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) {
    // 2^29 is 8192 texels in 16.16, which leaves room in 32 bits for the sums of the loop. The
    // step is held to a sixteenth of that, so eight steps at once fit too.
    constexpr std::int64_t kLimit = std::int64_t{1} << 29;
    // Eight more than the row, because the loop moves on by whole groups and so can run past the
    // last pixel.
    const std::int64_t steps = static_cast<std::int64_t>(n) + 8;
    auto fits = [&](std::int64_t start, std::int64_t step) {
        return step > -kLimit / 16 && step < kLimit / 16 && start > -kLimit && start < kLimit &&
               start + step * steps > -kLimit && start + step * steps < kLimit;
    };
    return fits(u, du) && fits(v, dv);
}

// Lets a single function use AVX2 while the rest is built for the plain target. Functions marked
// so may run only after HasAvx2 has returned true.
#define BG_AVX2 __attribute__((target("avx2")))

/// a + (b - a) f / 256 in every 16-bit lane, rounded.
BG_AVX2 inline __m256i Lerp16(__m256i a, __m256i b, __m256i f) {
    // The low 16 bits of each product are enough: the weights add up to 256, so the rounded sum is
    // at most 65408. It can exceed 32767, so the shift has to be the unsigned one.
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), f)),
                                         _mm256_mullo_epi16(b, f));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}
/// round(m k / 255) in every 16-bit lane.
BG_AVX2 inline __m256i Scale255x16(__m256i m, __m256i k) {
    // Same steps as Scale255; the lanes shift separately here, so no mask is needed.
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(m, k), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
/// Each pixel's 8-bit weight (one a 32-bit lane) in its four channel lanes, in the order Unpack16 gives.
BG_AVX2 inline __m256i Weights16(__m256i f, bool high) {
    // The weight is first doubled into both halves of its 32-bit lane, then that lane is doubled,
    // which gives four equal 16-bit weights per pixel.
    const __m256i pair = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    return high ? _mm256_unpackhi_epi32(pair, pair) : _mm256_unpacklo_epi32(pair, pair);
}
/// Half of eight pixels' channels in 16-bit lanes (pixels 0, 1, 4, 5, or with `high` 2, 3, 6, 7).
BG_AVX2 inline __m256i Unpack16(__m256i p, bool high) {
    // Unpacking works inside each 128-bit half, hence the odd pixel order. The final pack works
    // the same way and restores the order.
    return high ? _mm256_unpackhi_epi8(p, _mm256_setzero_si256()) : _mm256_unpacklo_epi8(p, _mm256_setzero_si256());
}
/// Lanes of `live` whose c is within [lo, hi].
BG_AVX2 inline __m256i Inside(__m256i c, __m256i lo, __m256i hi, __m256i live) {
    // The comparison is strict, so lanes outside are found and removed, which keeps both limits
    // inclusive.
    return _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(lo, c), _mm256_cmpgt_epi32(c, hi)), live);
}

// Expects a row that passed FitsVectors, as the 64-bit coordinates are narrowed to 32 bits here.
// `out` points at the row's first pixel and (u64, v64) belongs to that pixel's centre.
BG_AVX2 void BlendRowAvx2(const BlendRow& job, std::int64_t u64, std::int64_t v64,
                                                   std::int64_t du64, std::int64_t dv64, int n,
                                                   std::uint32_t* out) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_set1_epi32(static_cast<int>(du64)), dv = _mm256_set1_epi32(static_cast<int>(dv64));
    // Each lane starts at its own pixel, lane 3 at u + 3 du, and all of them then advance by eight
    // steps per group.
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u64)), _mm256_mullo_epi32(lanes, du));
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v64)), _mm256_mullo_epi32(lanes, dv));
    const __m256i du8 = _mm256_slli_epi32(du, 3), dv8 = _mm256_slli_epi32(dv, 3);
    const __m256i half = _mm256_set1_epi32(32768), byte = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(1);
    const __m256i x0 = _mm256_set1_epi32(job.x0), x1 = _mm256_set1_epi32(job.x1);
    const __m256i y0 = _mm256_set1_epi32(job.y0), y1 = _mm256_set1_epi32(job.y1);
    const __m256i ts = _mm256_set1_epi32(job.stride);
    // One less than the edge, because the test is a strict "greater than" and a centre exactly on
    // the lower edge belongs to the quad.
    const __m256i uMin = _mm256_set1_epi32(static_cast<int>(job.uMin) - 1),
                  uMax = _mm256_set1_epi32(static_cast<int>(job.uMax));
    const __m256i vMin = _mm256_set1_epi32(static_cast<int>(job.vMin) - 1),
                  vMax = _mm256_set1_epi32(static_cast<int>(job.vMax));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i fade = _mm256_set1_epi16(static_cast<short>(job.fade));
    const int* base = reinterpret_cast<const int*>(job.texels);

    for (int i = 0; i < n; i += 8, u = _mm256_add_epi32(u, du8), v = _mm256_add_epi32(v, dv8)) {
        // Marks the lanes that still belong to the row. With n = 11 the second group has 3 pixels
        // left, so lanes 0 to 2 are live.
        __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
        if (job.aligned) {
            // Hard edges: only pixels whose centres are inside.
            live = _mm256_and_si256(live, _mm256_and_si256(_mm256_cmpgt_epi32(u, uMin), _mm256_cmpgt_epi32(uMax, u)));
            live = _mm256_and_si256(live, _mm256_and_si256(_mm256_cmpgt_epi32(v, vMin), _mm256_cmpgt_epi32(vMax, v)));
        }
        if (_mm256_testz_si256(live, live))
            continue;
        // Texel centres lie at half positions, so going back half a texel makes the whole part
        // name the left or upper of the two texels to mix.
        const __m256i us = _mm256_sub_epi32(u, half), vs = _mm256_sub_epi32(v, half);
        // The arithmetic shift rounds down below zero as well: -0.25 texel is -16384, giving texel
        // -1 and fraction 192 of 256.
        const __m256i x = _mm256_srai_epi32(us, 16), y = _mm256_srai_epi32(vs, 16);
        const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(us, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vs, 8), byte);
        const __m256i xn = _mm256_add_epi32(x, one), yn = _mm256_add_epi32(y, one);
        __m256i t00, t10, t01, t11;
        if (job.aligned) {
            // Clamped to the source's edge texels.
            const __m256i cx = _mm256_min_epi32(_mm256_max_epi32(x, x0), x1);
            const __m256i cxn = _mm256_min_epi32(_mm256_max_epi32(xn, x0), x1);
            const __m256i ry = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(y, y0), y1), ts);
            const __m256i ryn = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(yn, y0), y1), ts);
            // These gathers read all eight lanes, dead ones included; clamping the indices keeps
            // each read inside the source.
            t00 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ry, cx), 4);
            t10 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ry, cxn), 4);
            t01 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ryn, cx), 4);
            t11 = _mm256_i32gather_epi32(base, _mm256_add_epi32(ryn, cxn), 4);
        } else {
            // Outside the source is transparent: those texels are not read.
            const __m256i inX = Inside(x, x0, x1, live), inXn = Inside(xn, x0, x1, live);
            const __m256i inY = Inside(y, y0, y1, live), inYn = Inside(yn, y0, y1, live);
            const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(y, ts), x);
            const __m256i idxn = _mm256_add_epi32(idx, ts);
            // Lanes masked out take zero, a transparent texel, so their index may lie outside the
            // texture.
            t00 = _mm256_mask_i32gather_epi32(zero, base, idx, _mm256_and_si256(inX, inY), 4);
            t10 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(idx, one), _mm256_and_si256(inXn, inY), 4);
            t01 = _mm256_mask_i32gather_epi32(zero, base, idxn, _mm256_and_si256(inX, inYn), 4);
            t11 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(idxn, one), _mm256_and_si256(inXn, inYn), 4);
        }
        // Masked loads and stores only for the last, partial group (they are slow on some processors).
        const bool whole = i + 8 <= n;
        // A whole group loads all eight pixels even when some are dead, since the store below
        // needs their old values. The last group must not touch memory past the row's end.
        const __m256i target = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                                     : _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), live);
        __m256i result[2];
        // Eight pixels of four 16-bit channels need two registers, so the work is done in two
        // halves.
        for (int h = 0; h < 2; ++h) {
            const bool high = h != 0;
            const __m256i wy = Weights16(fy, high), wx = Weights16(fx, high);
            // Mixed down the columns first, then across, as in the scalar loop. Each step rounds,
            // so another order could change the pixels.
            __m256i m = Lerp16(Lerp16(Unpack16(t00, high), Unpack16(t01, high), wy),
                               Lerp16(Unpack16(t10, high), Unpack16(t11, high), wy), wx);
            if (job.fade != 255u)
                m = Scale255x16(m, fade);
            // Copies each pixel's alpha, its top lane, into all four of its lanes.
            const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xFF), 0xFF);
            // A transparent source leaves the target unchanged, because scaling by 255 / 255 is
            // exact. The scalar loop can therefore skip such pixels and still agree.
            result[h] = _mm256_add_epi16(m, Scale255x16(Unpack16(target, high), _mm256_sub_epi16(c255, alpha)));
        }
        const __m256i packed = _mm256_packus_epi16(result[0], result[1]);
        // Dead lanes write back what was loaded; the partial store leaves them alone instead.
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(target, packed, live));
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), live, packed);
    }
}
/// SdlBlend over one row of n pixels, eight at a time.
BG_AVX2 void SdlBlendRowAvx2(const std::uint32_t* source, std::uint32_t* out, int n) {
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), full = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
    // Whole groups of eight only (masked stores are slow on some processors); the rest one by one.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        const __m256i a = _mm256_srli_epi32(s, 24);
        // The source's alpha channel counts as 255 in the sum.
        const __m256i sa = _mm256_or_si256(s, alphaBits);
        __m256i sum[2];
        for (int h = 0; h < 2; ++h) {
            const bool high = h != 0;
            // Taken from `s`, not from `sa`, whose alpha has been overwritten with 255.
            const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(Unpack16(s, high), 0xFF), 0xFF);
            // No rounding term here, unlike Scale255x16: both products round down separately, as
            // in SdlBlend.
            sum[h] = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(Unpack16(sa, high), alpha), 8),
                                      _mm256_srli_epi16(_mm256_mullo_epi16(Unpack16(d, high),
                                                                           _mm256_sub_epi16(c255, alpha)),
                                                        8));
        }
        __m256i result = _mm256_packus_epi16(sum[0], sum[1]);
        // The sums are slightly off at the two extremes, so opaque lanes take the source and,
        // next, transparent ones the target, like the early returns of SdlBlend.
        result = _mm256_blendv_epi8(result, s, _mm256_cmpeq_epi32(a, full));
        result = _mm256_blendv_epi8(result, d, _mm256_cmpeq_epi32(a, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
    }
    for (; i < n; ++i)
        out[i] = SdlBlend(source[i], out[i]);
}
#endif

} // namespace

void QuadRaster::BlendPicture(const std::uint32_t* source, int sourceStride, int width, int height,
                              std::uint32_t* target, int stride, int x, int y, int clipX0, int clipY0, int clipX1,
                              int clipY1) {
    // The picture's rectangle cut to the clip, with exclusive right and bottom edges. An empty
    // overlap returns before any pixel is addressed.
    const int x0 = std::max(clipX0, x), x1 = std::min(clipX1, x + width);
    const int y0 = std::max(clipY0, y), y1 = std::min(clipY1, y + height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int n = x1 - x0;
    for (int row = y0; row < y1; ++row) {
        // Skips the part cut off at the left and top: a picture at x = -10 with the clip starting
        // at 0 is read from its column 10.
        const std::uint32_t* from = source + static_cast<std::ptrdiff_t>(row - y) * sourceStride + (x0 - x);
        std::uint32_t* to = target + static_cast<std::ptrdiff_t>(row) * stride + x0;
#ifdef BG_QUAD_AVX2
        // A shorter row would run entirely in the one-by-one tail, so it goes straight to the
        // scalar loop.
        if (n >= 8 && HasAvx2()) {
            SdlBlendRowAvx2(from, to, n);
            continue;
        }
#endif
        for (int i = 0; i < n; ++i)
            to[i] = SdlBlend(from[i], to[i]);
    }
}

void QuadRaster::SetVectorRows(bool allowed) {
    // Can forbid the vector loops but not force them, since HasAvx2 also needs the processor's
    // support.
    vectorRows = allowed;
}

// Prepares the quad for Draw; false means there is nothing to draw. `ex` and `ey` are the edges in
// target pixels, relative to an origin given later, so one setup can be drawn at different
// positions.
bool QuadRaster::Setup(const Texture& texture, const PixelRect& src, Vec2 ex, Vec2 ey,
                       const std::uint32_t colors[4], bool nearest) {
    if (src.w <= 0 || src.h <= 0)
        return false;
    const int tw = texture.width(), th = texture.height();
    // Texels may be read only where the source meets the texture. The limits are inclusive, while
    // the mapping below keeps the full source rectangle so that the scale does not change.
    q.x0 = std::max(src.x, 0);
    q.y0 = std::max(src.y, 0);
    q.x1 = std::min(src.x + src.w, tw) - 1;
    q.y1 = std::min(src.y + src.h, th) - 1;
    if (q.x1 < q.x0 || q.y1 < q.y0)
        return false;
    // The signed area of the parallelogram. Near zero the edges are parallel or have no length,
    // and the mapping cannot be inverted.
    const float det = ex.x * ey.y - ey.x * ex.y;
    if (std::fabs(det) < 1e-6f)
        return false;
    // The corners are 0, ex, ey and ex + ey; their extremes are rounded outwards to whole pixels.
    // A width of 10.5 from 0 gives the box 0 to 11.
    const float minX = std::min({0.0f, ex.x, ey.x, ex.x + ey.x}), maxX = std::max({0.0f, ex.x, ey.x, ex.x + ey.x});
    const float minY = std::min({0.0f, ex.y, ey.y, ex.y + ey.y}), maxY = std::max({0.0f, ex.y, ey.y, ex.y + ey.y});
    boxX0 = static_cast<int>(std::floor(minX));
    boxX1 = static_cast<int>(std::ceil(maxX));
    boxY0 = static_cast<int>(std::floor(minY));
    boxY1 = static_cast<int>(std::ceil(maxY));
    if (boxX1 <= boxX0 || boxY1 <= boxY0)
        return false;
    // Mirrored quads count as aligned, since the signs of ex.x and ey.y do not matter; a quarter
    // turn does not.
    isAligned = std::fabs(ex.y) < 1e-3f && std::fabs(ey.x) < 1e-3f;
    isNearest = nearest;
    // A bare pointer is kept, so these pixels must still exist when Draw runs.
    q.texels = texture.premultipliedPixels().data();
    q.stride = tw;

    // Inverse of the edge matrix: s = x sX + y sY runs 0 to 1 along `ex`, and t = x tX + y tY does
    // so along `ey`.
    const float inv = 1.0f / det;
    q.sX = ey.y * inv;
    q.sY = -ey.x * inv;
    q.tX = -ex.y * inv;
    q.tY = ex.x * inv;
    // Turned quads sample half a texel past the edge so it fades out smoothly.
    q.padS = isAligned ? 0.0f : 0.5f / static_cast<float>(src.w);
    q.padT = isAligned ? 0.0f : 0.5f / static_cast<float>(src.h);

    const double su = static_cast<double>(src.w) * kOne, sv = static_cast<double>(src.h) * kOne;
    // Texel steps per target pixel. A source 64 wide drawn 128 wide gives dux = 32768, half a
    // texel.
    q.dux = std::llround(q.sX * su);
    q.duy = std::llround(q.sY * su);
    q.dvx = std::llround(q.tX * sv);
    q.dvy = std::llround(q.tY * sv);
    // The coordinate at the centre of pixel (0, 0), hence half a step in x and half in y. In the
    // 64 to 128 example with src.x = 0 that is 16384, a quarter of a texel.
    q.u0 = std::llround(static_cast<double>(src.x) * kOne + (q.sX + q.sY) * 0.5 * su);
    q.v0 = std::llround(static_cast<double>(src.y) * kOne + (q.tX + q.tY) * 0.5 * sv);
    q.uMin = static_cast<std::int64_t>(src.x) * kOne;
    q.uMax = static_cast<std::int64_t>(src.x + src.w) * kOne;
    q.vMin = static_cast<std::int64_t>(src.y) * kOne;
    q.vMax = static_cast<std::int64_t>(src.y + src.h) * kOne;
    // Turns a distance from the source's edge back into 0 to 1, for mixing the corner colours.
    q.perU = static_cast<float>(1.0 / su);
    q.perV = static_cast<float>(1.0 / sv);

    const bool uniform = colors[0] == colors[1] && colors[1] == colors[2] && colors[2] == colors[3];
    if (uniform && colors[0] == 0xFFFFFFFFu) {
        q.tint = Prepared::Tint::None;
    } else if (uniform) {
        // Premultiplied, a colour channel scales by its tint and the tint's alpha.
        const std::uint32_t ta = colors[0] >> 24;
        q.tint = Prepared::Tint::Uniform;
        // Order is alpha, red, green, blue, with the colours already multiplied by the tint's
        // alpha.
        q.tint8[0] = ta;
        for (int i = 1; i < 4; ++i)
            q.tint8[i] = Mul255((colors[0] >> (24 - 8 * i)) & 0xFFu, ta);
        // White with alpha 128 gives 128 in all four, so a single factor does for the whole pixel
        // and the cheaper Fade loop can be used.
        if (q.tint8[1] == ta && q.tint8[2] == ta && q.tint8[3] == ta)
            q.tint = Prepared::Tint::Fade;
    } else {
        q.tint = Prepared::Tint::Corners;
        for (int c = 0; c < 4; ++c) {
            // Stored as red, green, blue, alpha, so alpha is index 3 here but index 0 in tint8.
            q.corners[c][0] = static_cast<float>((colors[c] >> 16) & 0xFFu) / 255.0f;
            q.corners[c][1] = static_cast<float>((colors[c] >> 8) & 0xFFu) / 255.0f;
            q.corners[c][2] = static_cast<float>(colors[c] & 0xFFu) / 255.0f;
            q.corners[c][3] = static_cast<float>(colors[c] >> 24) / 255.0f;
        }
    }
    return true;
}

// Draws the clipped rows for one fixed combination of filter, alignment, tint and write. Each row
// is narrowed to the pixels inside the quad, then goes to the vector loop or is sampled pixel by
// pixel.
template <bool Nearest, bool Aligned, QuadRaster::Prepared::Tint T, QuadRaster::Write W>
void QuadRaster::DrawRows(std::uint32_t* target, int stride, int originX, int originY, int cx0, int cy0, int cx1,
                          int cy1) const {
    const std::uint32_t* texels = q.texels;
    const int ts = q.stride;
    for (int dy = cy0; dy < cy1; ++dy) {
        const int qy = dy - originY;
        const float y = static_cast<float>(qy) + 0.5f;
        // The row's pixels whose centres fall inside the (padded) quad, within the clip.
        float lo = static_cast<float>(cx0 - originX), hi = static_cast<float>(cx1 - originX);
        // Intersects the row with 0 <= s <= 1 and 0 <= t <= 1, widened by the padding. The result
        // is in floats, so aligned quads test each pixel again in fixed point.
        if (!Span(y * q.sY, q.sX, -q.padS, 1.0f + q.padS, lo, hi) ||
            !Span(y * q.tY, q.tX, -q.padT, 1.0f + q.padT, lo, hi))
            continue;
        // Pixel qx has its centre at qx + 0.5, so a span from 0 to 10 covers pixels 0 to 9.
        const int first = static_cast<int>(std::ceil(lo - 0.5f)), last = static_cast<int>(std::floor(hi - 0.5f));
        if (first > last)
            continue;
        // Computed from the pixel's position rather than carried over from the row before, so
        // clipping does not change which texels a pixel gets.
        std::int64_t u = q.u0 + q.duy * qy + q.dux * first;
        std::int64_t v = q.v0 + q.dvy * qy + q.dvx * first;
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(dy) * stride;
#ifdef BG_QUAD_AVX2
        if constexpr (!Nearest && W == Write::Blend && (T == Prepared::Tint::None || T == Prepared::Tint::Fade)) {
            const int n = last - first + 1;
            // Rows that are short or whose coordinates are too large fall through to the scalar
            // loop, which works in 64 bits.
            if (n >= 8 && HasAvx2() && FitsVectors(u, v, q.dux, q.dvx, n)) {
                const BlendRow job{texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, q.uMin, q.uMax, q.vMin, q.vMax,
                                   T == Prepared::Tint::Fade ? q.tint8[0] : 255u};
                BlendRowAvx2(job, u, v, q.dux, q.dvx, n, row + first + originX);
                continue;
            }
        }
#endif
        for (int qx = first; qx <= last; ++qx, u += q.dux, v += q.dvx) {
            // Hard edges: a pixel belongs to an unturned quad when its centre is inside.
            if constexpr (Aligned)
                if (u < q.uMin || u >= q.uMax || v < q.vMin || v >= q.vMax)
                    continue;
            std::uint64_t m; // premultiplied lanes
            if constexpr (Nearest) {
                const std::uint32_t t = Texel(texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, static_cast<int>(u >> 16),
                                              static_cast<int>(v >> 16));
                // A premultiplied texel of zero adds nothing in any write mode.
                if (!t)
                    continue;
                m = Spread(t);
            } else {
                // At u = 1.25 texels this gives 0.75, so x = 0 and fx = 192: three quarters of
                // texel 1 and one quarter of texel 0.
                const std::int64_t us = u - kHalf, vs = v - kHalf;
                const int x = static_cast<int>(us >> 16), yy = static_cast<int>(vs >> 16);
                const std::uint64_t fx = static_cast<std::uint64_t>((us >> 8) & 0xFF),
                                    fy = static_cast<std::uint64_t>((vs >> 8) & 0xFF);
                std::uint32_t t00, t10, t01, t11;
                // One unsigned comparison checks both sides, as a negative difference becomes
                // huge. It also keeps x + 1 and yy + 1 inside, so the four texels can be read
                // directly; a source one texel wide or high takes the other branch.
                if (static_cast<unsigned>(x - q.x0) < static_cast<unsigned>(q.x1 - q.x0) &&
                    static_cast<unsigned>(yy - q.y0) < static_cast<unsigned>(q.y1 - q.y0)) {
                    const std::uint32_t* t0 = texels + static_cast<std::ptrdiff_t>(yy) * ts + x;
                    t00 = t0[0];
                    t10 = t0[1];
                    t01 = t0[ts];
                    t11 = t0[ts + 1];
                } else {
                    t00 = Texel(texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, x, yy);
                    t10 = Texel(texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, x + 1, yy);
                    t01 = Texel(texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, x, yy + 1);
                    t11 = Texel(texels, ts, q.x0, q.y0, q.x1, q.y1, Aligned, x + 1, yy + 1);
                }
                if (!(t00 | t10 | t01 | t11))
                    continue;
                m = Lerp(Lerp(Spread(t00), Spread(t01), fy), Lerp(Spread(t10), Spread(t11), fy), fx);
            }
            if constexpr (T == Prepared::Tint::Fade) {
                m = Scale255(m, q.tint8[0]);
            } else if constexpr (T == Prepared::Tint::Uniform) {
                // Lanes from the top are alpha, green, red, blue, hence the tint8 indices 0, 2, 1,
                // 3.
                m = (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>(m >> 48), q.tint8[0])) << 48) |
                    (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>((m >> 32) & 0xFFu), q.tint8[2])) << 32) |
                    (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>((m >> 16) & 0xFFu), q.tint8[1])) << 16) |
                    Mul255(static_cast<std::uint32_t>(m & 0xFFu), q.tint8[3]);
            } else if constexpr (T == Prepared::Tint::Corners) {
                // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (t runs down).
                const float s = std::clamp(static_cast<float>(u - q.uMin) * q.perU, 0.0f, 1.0f);
                const float t = std::clamp(static_cast<float>(v - q.vMin) * q.perV, 0.0f, 1.0f);
                const auto& c = q.corners;
                auto k = [&](int i) {
                    const float top = c[3][i] + (c[2][i] - c[3][i]) * s;
                    const float bottom = c[0][i] + (c[1][i] - c[0][i]) * s;
                    // Adding 0.5 before the cut to an integer rounds to the nearest value.
                    return static_cast<std::uint32_t>((top + (bottom - top) * t) * 255.0f + 0.5f);
                };
                const std::uint32_t ka = k(3);
                // The pixel is premultiplied, so each colour's tint is first multiplied by the
                // tint's alpha.
                m = (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>(m >> 48), ka)) << 48) |
                    (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>((m >> 32) & 0xFFu), Mul255(k(1), ka))) << 32) |
                    (static_cast<std::uint64_t>(Mul255(static_cast<std::uint32_t>((m >> 16) & 0xFFu), Mul255(k(0), ka))) << 16) |
                    Mul255(static_cast<std::uint32_t>(m & 0xFFu), Mul255(k(2), ka));
            }
            const std::uint32_t a = static_cast<std::uint32_t>(m >> 48);
            // The target is left untouched, so a Store needs a buffer cleared beforehand if these
            // pixels are to be transparent.
            if (a == 0u)
                continue;
            std::uint32_t& out = row[qx + originX];
            if constexpr (W == Write::Store) {
                // Stored copies use straight alpha, the form BlendPicture reads.
                out = Unpremultiply(m);
            } else if constexpr (W == Write::Blend) {
                // Premultiplied over: the source plus what its alpha leaves of the target.
                out = a == 255u ? Pack(m) : Pack(m + Scale255(Spread(out), 255u - a));
            } else {
                // Saturating add: 200 + 100 = 300 sets bit 8 of its lane, which is turned into
                // 0xFF and or-ed in, giving 255.
                const std::uint64_t sum = m + Spread(out);
                const std::uint64_t over = ((sum >> 8) & 0x0001000100010001ull) * 0xFFu;
                // Only the colours are added; the target keeps its own alpha.
                out = (Pack((sum | over) & kLanes) & 0x00FFFFFFu) | (out & 0xFF000000u);
            }
        }
    }
}

void QuadRaster::Draw(std::uint32_t* target, int stride, int originX, int originY, int clipX0, int clipY0,
                      int clipX1, int clipY1, Write write) const {
    if (!q.texels)
        return;
    // The quad's box moved to its origin and cut to the clip, so rows that cannot hold any of it
    // are not visited.
    const int cx0 = std::max(clipX0, originX + boxX0), cx1 = std::min(clipX1, originX + boxX1);
    const int cy0 = std::max(clipY0, originY + boxY0), cy1 = std::min(clipY1, originY + boxY1);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    using Tint = Prepared::Tint;
    // One loop per kind of quad, so the per-pixel work carries no tests of what the quad is.
    auto withWrite = [&]<bool N, bool A, Tint T>() {
        // Turns the run-time write mode into a template argument. With two filters, two
        // alignments, four tints and three writes there are 48 loops, and a new tint or write
        // needs a case here or below.
        switch (write) {
        case Write::Store:
            DrawRows<N, A, T, Write::Store>(target, stride, originX, originY, cx0, cy0, cx1, cy1);
            break;
        case Write::Blend:
            DrawRows<N, A, T, Write::Blend>(target, stride, originX, originY, cx0, cy0, cx1, cy1);
            break;
        case Write::Add:
            DrawRows<N, A, T, Write::Add>(target, stride, originX, originY, cx0, cy0, cx1, cy1);
            break;
        }
    };
    auto withTint = [&]<bool N, bool A>() {
        switch (q.tint) {
        case Tint::None:
            withWrite.template operator()<N, A, Tint::None>();
            break;
        case Tint::Fade:
            withWrite.template operator()<N, A, Tint::Fade>();
            break;
        case Tint::Uniform:
            withWrite.template operator()<N, A, Tint::Uniform>();
            break;
        case Tint::Corners:
            withWrite.template operator()<N, A, Tint::Corners>();
            break;
        }
    };
    if (isNearest)
        isAligned ? withTint.template operator()<true, true>() : withTint.template operator()<true, false>();
    else
        isAligned ? withTint.template operator()<false, true>() : withTint.template operator()<false, false>();
}

} // namespace eng
