/*
 * Draws textures, sprites, triangles, fills and text through SDL, taking coordinates with y up
 * from the bottom-left corner and flipping them against the target's height. DrawTexture tries the
 * device's QuadCache first, if there is one, then SDL's copy calls, and uses Geometry for sheared
 * quads or differing corner colours. A screen clear may be held back until Reach learns whether
 * the next drawing hides it, so a drawing method must call Reach before it touches the target. The
 * clip stack belongs to the current target, while the overlay list is shared by all painters.
 */
#include "engine/render/Painter.h"

#include "engine/core/Log.h"
#include "engine/render/QuadCache.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <mutex>
#include <unordered_set>

#include <algorithm>
#include <cmath>
#include <exception>

namespace eng {

namespace {

// Out of range values are clamped first, as the cast could not hold them; 0.5 gives 127.5 and
// rounds to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_BlendMode ToSdl(BlendMode mode) {
    switch (mode) {
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Opaque:
        return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

struct Overlay {
    int id;
    int order;
    long long serial;
    std::string name;
    Painter::OverlayDraw draw;
};

// A static inside the function exists by the first call, so overlays can be added from other
// files' static initialisers.
std::vector<Overlay>& Overlays() {
    static std::vector<Overlay> list;
    return list;
}
int nextOverlayId = 1;
long long nextOverlaySerial = 0;

} // namespace

Painter::Painter(RenderDevice& device) : dev(device) {
    targetW = dev.width();
    targetH = dev.height();
}

// Settles a held back clear just before something is drawn. If the drawing will overwrite every
// pixel of the target, the clear is dropped and its fill saved; otherwise it is painted now,
// beneath the drawing. A wrong true leaves old pixels showing, so callers pass it only for a full,
// unclipped cover.
void Painter::Reach(bool covers) {
    if (!clearPending || !onScreen)
        return;
    clearPending = false;
    if (!covers)
        ClearNow(pendingClear);
}

// A held back clear reaches the target only through Reach, so a frame that draws nothing after
// Clear needs this call to show its colour.
void Painter::FlushClear() {
    Reach(false);
}

bool Painter::Unclipped() const {
    if (clips.empty())
        return true;
    // A clip that contains the whole target hides nothing and counts as none.
    const Rect& c = clips.back();
    return c.x <= 0.0f && c.y <= 0.0f && c.xMax() >= static_cast<float>(targetW) &&
           c.yMax() >= static_cast<float>(targetH);
}

void Painter::SetTarget(const RenderTexture* target) {
    // The held back clear belongs to the old target, so it must be painted before the switch.
    FlushClear();
    dev.FlushOwnDrawing();
    clips.clear();
    onScreen = target == nullptr;
    SDL_RenderSetClipRect(dev.sdl(), nullptr);
    if (target) {
        SDL_Texture* t = target->Bind(dev);
        SDL_SetRenderTarget(dev.sdl(), t);
        // A texture that cannot be bound makes the target 0 x 0, and Culled then rejects what is
        // tested against it.
        targetW = t ? target->width() : 0;
        targetH = t ? target->height() : 0;
    } else {
        dev.BindScreen();
        targetW = dev.width();
        targetH = dev.height();
    }
    // Done again because SDL keeps a clip for the screen apart from a texture's and can bring the
    // old one back with the switch.
    SDL_RenderSetClipRect(dev.sdl(), nullptr);
}

void Painter::Clear(Color color) {
    // The new clear covers the whole target, so one still waiting can be dropped unpainted.
    Reach(true);
    if (onScreen && dev.quadCache()) {
        clearPending = true;
        pendingClear = color;
        return;
    }
    ClearNow(color);
}

void Painter::ClearNow(Color color) {
    SDL_Color c = ToSdl(color);
    // A clear is meant for the whole target, so the clip is lifted for it and ApplyClip puts it
    // back at the end.
    SDL_RenderSetClipRect(dev.sdl(), nullptr);
    SDL_SetRenderDrawColor(dev.sdl(), c.r, c.g, c.b, c.a);
    dev.FlushOwnDrawing();
    SDL_RenderClear(dev.sdl());
    ++calls;
    ApplyClip();
}

Rect Painter::clip() const {
    return clips.empty() ? Rect(0, 0, static_cast<float>(targetW), static_cast<float>(targetH))
                         : clips.back();
}

// The new clip is cut to the current one, so nesting can only shrink it. Pushing 150..200 inside
// 0..100 gives a start of 150 and an end of 100; the width is held at 0 instead of going negative,
// and Culled then rejects everything until the pop.
void Painter::PushClip(const Rect& rect) {
    Rect current = clip();
    float x0 = std::max(current.x, rect.x), y0 = std::max(current.y, rect.y);
    float x1 = std::min(current.xMax(), rect.xMax()), y1 = std::min(current.yMax(), rect.yMax());
    clips.push_back(Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)));
    ApplyClip();
}

void Painter::PopClip() {
    if (clips.empty()) {
        Log::Error("Painter::PopClip: no clip rectangle to pop (a PushClip is missing)");
        return;
    }
    clips.pop_back();
    ApplyClip();
}

// SDL wants whole pixels with y down, so edges are rounded outwards to keep partly covered pixels.
// On a target 100 high, a clip from y 10.5 to 20.5 has its top at 100 - 21 = 79 and its bottom at
// 100 - 10 = 90, which is 11 rows.
void Painter::ApplyClip() {
    if (clips.empty()) {
        SDL_RenderSetClipRect(dev.sdl(), nullptr);
        return;
    }
    const Rect& c = clips.back();
    int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.xMax()));
    int top = targetH - static_cast<int>(std::ceil(c.yMax())),
        bottom = targetH - static_cast<int>(std::floor(c.y));
    SDL_Rect r{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
    SDL_RenderSetClipRect(dev.sdl(), &r);
}

// The box is the upright bounds of the drawing, so a turned quad may pass although its pixels all
// miss the clip. Boxes that just touch the clip's edge are kept.
bool Painter::Culled(const Rect& box) const {
    Rect c = clip();
    if (c.w <= 0.0f || c.h <= 0.0f)
        return true;
    return box.xMax() < c.x || box.x > c.xMax() || box.yMax() < c.y || box.y > c.yMax();
}

// The quad maps the unit square to the target, with (0, 0) at the image's bottom-left and (1, 1)
// at its top-right.
void Painter::DrawTexture(const Texture& texture, const PixelRect& source, const Affine2& quad, Color tint,
                          BlendMode blend) {
    // An opaque draw replaces pixels even with zero alpha, so it is not skipped.
    if (tint.a <= 0.0f && blend != BlendMode::Opaque)
        return;
    if (source.w <= 0 || source.h <= 0)
        return;
    if (Culled(quad.TransformRect({0, 0, 1, 1})))
        return;
    SDL_Texture* t = texture.Bind(dev);
    if (!t)
        return;
    const float H = static_cast<float>(targetH);
    // Corners in SDL's space (y down): the texture's top-left, top-right and bottom-left.
    Vec2 tl = quad.Apply({0, 1}), tr = quad.Apply({1, 1}), bl = quad.Apply({0, 0});
    tl.y = H - tl.y;
    tr.y = H - tr.y;
    bl.y = H - bl.y;
    Vec2 ex = tr - tl, ey = bl - tl;
    float lx = ex.Length(), ly = ey.Length();
    if (lx <= 0.0f || ly <= 0.0f)
        return;
    // Software renderers draw through baked copies (see QuadCache).
    if (QuadCache* cache = dev.quadCache()) {
        const Color corners[4] = {tint, tint, tint, tint};
        // The clear must be settled before the cache draws, or it would be painted over the image.
        // CoversTarget is asked only while a clear is waiting, as its answer has no other use.
        if (clearPending)
            Reach(Unclipped() && cache->CoversTarget(texture, source, tl, ex, ey, corners, ToSdl(blend), targetW,
                                                     targetH));
        if (cache->Draw(dev, texture, source, tl, ex, ey, corners, ToSdl(blend))) {
            ++calls;
            return;
        }
    }
    Reach(false);
    // Dividing the dot product by both lengths gives the cosine of the corner's angle, so the
    // limit of 0.001 is the same for small and large quads. SDL's copy calls can turn and flip a
    // rectangle but not shear it.
    if (std::fabs(Vec2::Dot(ex, ey)) > 1e-3f * lx * ly) {
        // Sheared: only triangles can draw it.
        Color corners[4] = {tint, tint, tint, tint};
        Geometry(&texture, source, quad, corners, blend);
        return;
    }
    SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_SetTextureBlendMode(t, ToSdl(blend));
    SDL_Rect src{source.x, source.y, source.w, source.h};
    float angle = std::atan2(ex.y, ex.x) * 57.29577951308232f;
    // With y down, an unmirrored image has a positive cross product. An upside-down one with ex
    // (4, 0) and ey (0, -2) gives -8: the angle follows ex and stays 0, and the vertical flip does
    // the rest.
    float cross = ex.x * ey.y - ex.y * ey.x;
    int flip = cross < 0.0f ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // Half turns are flips, which every renderer draws without rotating.
    if (std::fabs(std::fabs(angle) - 180.0f) < 1e-3f) {
        // A half turn with a vertical flip equals a horizontal flip. For ex (-4, 0) and ey (0, 2)
        // the angle is 180 and the cross product -8, so the image is mirrored left to right
        // without turning.
        flip = flip == SDL_FLIP_VERTICAL ? SDL_FLIP_HORIZONTAL : (SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL);
        angle = 0.0f;
    }
    // SDL turns the image about the middle of the destination when given no pivot, so the
    // rectangle is laid out unturned around the quad's centre.
    Vec2 center = tl + (ex + ey) * 0.5f;
    SDL_FRect dst{center.x - lx * 0.5f, center.y - ly * 0.5f, lx, ly};
    dev.FlushOwnDrawing();
    if (std::fabs(angle) < 1e-3f && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(dev.sdl(), t, &src, &dst);
    else
        SDL_RenderCopyExF(dev.sdl(), t, &src, &dst, std::fabs(angle) < 1e-3f ? 0.0 : angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    ++calls;
}

void Painter::DrawTexture(const Texture& texture, const PixelRect& source, const Affine2& quad,
                          const Color corners[4], BlendMode blend) {
    // Equal corners need no blending between them, so the single tint path can draw them, with
    // plain copies where SDL is used.
    if (corners[0] == corners[1] && corners[1] == corners[2] && corners[2] == corners[3]) {
        DrawTexture(texture, source, quad, corners[0], blend);
        return;
    }
    if (Culled(quad.TransformRect({0, 0, 1, 1})))
        return;
    if (QuadCache* cache = dev.quadCache()) {
        const float H = static_cast<float>(targetH);
        Vec2 tl = quad.Apply({0, 1}), tr = quad.Apply({1, 1}), bl = quad.Apply({0, 0});
        tl.y = H - tl.y;
        tr.y = H - tr.y;
        bl.y = H - bl.y;
        if (clearPending)
            Reach(Unclipped() && cache->CoversTarget(texture, source, tl, tr - tl, bl - tl, corners, ToSdl(blend),
                                                     targetW, targetH));
        if (cache->Draw(dev, texture, source, tl, tr - tl, bl - tl, corners, ToSdl(blend))) {
            ++calls;
            return;
        }
    }
    Geometry(&texture, source, quad, corners, blend);
}

void Painter::DrawTexture(const Texture& texture, const Rect& destination, Color tint) {
    DrawTexture(texture, PixelRect{0, 0, texture.width(), texture.height()}, Affine2::FromRect(destination),
                tint);
}

void Painter::DrawSprite(const Sprite& sprite, const Affine2& quad, Color tint, BlendMode blend) {
    if (!sprite.texture)
        return;
    DrawTexture(*sprite.texture, sprite.rect, quad, tint, blend);
}

void Painter::DrawSprite(const Sprite& sprite, const Rect& destination, Color tint) {
    DrawSprite(sprite, Affine2::FromRect(destination), tint);
}

void Painter::DrawSpriteSliced(const Sprite& sprite, const Rect& dst, Color tint, float borderScale,
                               const Affine2& toTarget) {
    if (!sprite.texture)
        return;
    const SpriteBorder& b = sprite.border;
    if (!b.any()) {
        DrawSprite(sprite, toTarget * Affine2::FromRect(dst), tint);
        return;
    }
    // Borders shrink together when the rectangle is smaller than both of them.
    float l = b.left * borderScale, r = b.right * borderScale, bo = b.bottom * borderScale,
          t = b.top * borderScale;
    // With borders of 20 and 30 in a width of 25 the factor is 0.5, giving 10 and 15: they meet
    // without overlapping, and the middle column is empty and gets skipped.
    if (l + r > dst.w && l + r > 0.0f) {
        float k = dst.w / (l + r);
        l *= k;
        r *= k;
    }
    if (bo + t > dst.h && bo + t > 0.0f) {
        float k = dst.h / (bo + t);
        bo *= k;
        t *= k;
    }
    float xs[4] = {dst.x, dst.x + l, dst.xMax() - r, dst.xMax()};
    float ys[4] = {dst.y, dst.y + bo, dst.yMax() - t, dst.yMax()};
    Affine2 place = toTarget;
    // Unturned: the shared edges go to target space and are snapped to whole pixels once, so each cell
    // ends exactly where its neighbour starts (snapping every cell on its own leaves see-through seams).
    const bool axisAligned = std::fabs(toTarget.b) < 1e-6f && std::fabs(toTarget.c) < 1e-6f &&
                             toTarget.a > 0.0f && toTarget.d > 0.0f;
    if (axisAligned) {
        for (float& x : xs)
            x = std::round(toTarget.a * x + toTarget.tx);
        for (float& y : ys)
            y = std::round(toTarget.d * y + toTarget.ty);
        // The edges are in target space now, so applying toTarget to the cells again would move
        // them twice.
        place = Affine2::Identity();
    }
    const PixelRect& s = sprite.rect;
    int sl = static_cast<int>(b.left), sr = static_cast<int>(b.right);
    int sb = static_cast<int>(b.bottom), st = static_cast<int>(b.top);
    // Borders that leave no middle column or row would stretch nothing into the middle (a see-through
    // band): the middle stretches the one pixel line where the borders meet instead.
    if (sl + sr >= s.w || sb + st >= s.h) {
        WarnNoMiddle(sprite);
        if (sl + sr >= s.w) {
            // Leaves exactly one column for the middle. For a width of 10 with borders 5 and 5,
            // the left becomes 4 and the right 10 - 4 - 1 = 5. The inner max keeps the clamp's
            // bounds in order for a sprite one pixel wide, where both borders become 0.
            sl = std::clamp(sl, 1, std::max(1, s.w - 1)) - 1;
            sr = std::max(0, s.w - sl - 1);
        }
        if (sb + st >= s.h) {
            sb = std::clamp(sb, 1, std::max(1, s.h - 1)) - 1;
            st = std::max(0, s.h - sb - 1);
        }
    }
    const int sx[4] = {s.x, s.x + sl, s.x + s.w - sr, s.x + s.w};
    // Texture rows run from the top: the bottom band is the last rows.
    const int sy[4] = {s.y + s.h, s.y + s.h - sb, s.y + st, s.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect cell(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // The values in sy fall while ys rises, so a cell's source starts at the next entry.
            // For a height of 10 with a bottom border of 2, row 0 starts at row 8 of the sprite
            // and is 2 high.
            PixelRect src{sx[col], sy[row + 1], sx[col + 1] - sx[col], sy[row] - sy[row + 1]};
            // A border of zero, or a middle squeezed out by shrunken borders, leaves cells with no
            // area.
            if (cell.w <= 0.0f || cell.h <= 0.0f || src.w <= 0 || src.h <= 0)
                continue;
            DrawTexture(*sprite.texture, src, place * Affine2::FromRect(cell), tint);
        }
}

// Warns once for a sprite name and texture serial, since a sliced sprite may be drawn every frame.
// The set is shared by all painters, hence the lock.
void Painter::WarnNoMiddle(const Sprite& sprite) {
    static std::mutex lock;
    static std::unordered_set<std::string> warned;
    std::lock_guard<std::mutex> guard(lock);
    const std::string key = sprite.name + "@" + std::to_string(sprite.texture ? sprite.texture->serial() : 0);
    if (!warned.insert(key).second)
        return;
    Log::Warning("Painter: sliced sprite '" + sprite.name + "' (" + std::to_string(sprite.rect.w) + " x " +
                 std::to_string(sprite.rect.h) + " px) has borders that leave no middle; its middle " +
                 "stretches the pixels where the borders meet");
}

// Draws the quad as two triangles, with the corners in the order bottom-left, bottom-right,
// top-right, top-left. A null texture gives a plain coloured quad, whereas a texture that fails to
// bind draws nothing.
void Painter::Geometry(const Texture* texture, const PixelRect& source, const Affine2& quad,
                       const Color corners[4], BlendMode blend) {
    SDL_Texture* t = texture ? texture->Bind(dev) : nullptr;
    if (texture && !t)
        return;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (texture && texture->width() > 0 && texture->height() > 0) {
        u0 = static_cast<float>(source.x) / static_cast<float>(texture->width());
        u1 = static_cast<float>(source.x + source.w) / static_cast<float>(texture->width());
        v0 = static_cast<float>(source.y) / static_cast<float>(texture->height());
        v1 = static_cast<float>(source.y + source.h) / static_cast<float>(texture->height());
    }
    const Vec2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Texture rows run downwards from the top, so the bottom corners take v1, the larger value.
    const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    SDL_Vertex v[4];
    const float H = static_cast<float>(targetH);
    for (int i = 0; i < 4; ++i) {
        Vec2 p = quad.Apply(unit[i]);
        v[i].position = {p.x, H - p.y};
        v[i].color = ToSdl(corners[i]);
        v[i].tex_coord = {uv[i].x, uv[i].y};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    Reach(false);
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(dev.sdl(), ToSdl(blend));
    }
    dev.FlushOwnDrawing();
    SDL_RenderGeometry(dev.sdl(), t, v, 4, indices, 6);
    ++calls;
}

void Painter::DrawTriangles(const Texture* texture, const std::vector<PainterVertex>& vertices,
                            const std::vector<int>& indices, BlendMode blend) {
    if (vertices.empty())
        return;
    SDL_Texture* t = texture ? texture->Bind(dev) : nullptr;
    if (texture && !t)
        return;
    std::vector<SDL_Vertex> v(vertices.size());
    const float H = static_cast<float>(targetH);
    for (size_t i = 0; i < vertices.size(); ++i) {
        v[i].position = {vertices[i].position.x, H - vertices[i].position.y};
        v[i].color = ToSdl(vertices[i].color);
        v[i].tex_coord = {vertices[i].uv.x, vertices[i].uv.y};
    }
    // Indices that point past the vertices would make SDL read out of bounds.
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            Log::Error("Painter::DrawTriangles: index " + std::to_string(i) + " is outside the " +
                       std::to_string(vertices.size()) + " vertices; nothing drawn");
            // One bad index drops the whole batch. This comes before Reach, so a held back clear
            // stays waiting.
            return;
        }
    Reach(false);
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        SDL_SetRenderDrawBlendMode(dev.sdl(), ToSdl(blend));
    }
    dev.FlushOwnDrawing();
    // Without indices SDL takes the vertices three at a time, in the order given.
    SDL_RenderGeometry(dev.sdl(), t, v.data(), static_cast<int>(v.size()),
                       indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    ++calls;
}

void Painter::FillRect(const Rect& rect, Color color) {
    if (color.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f || Culled(rect))
        return;
    SDL_Color c = ToSdl(color);
    // Coverage is judged on the 8-bit alpha that SDL will get: 0.999 rounds to 255 and counts as
    // opaque, and blending is then turned off below.
    Reach(c.a == 255 && Unclipped() && rect.x <= 0.0f && rect.y <= 0.0f &&
          rect.xMax() >= static_cast<float>(targetW) && rect.yMax() >= static_cast<float>(targetH));
    SDL_SetRenderDrawBlendMode(dev.sdl(), c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(dev.sdl(), c.r, c.g, c.b, c.a);
    // SDL places a rectangle by its top edge, which is yMax while y runs up.
    SDL_FRect r{rect.x, static_cast<float>(targetH) - rect.yMax(), rect.w, rect.h};
    dev.FlushOwnDrawing();
    SDL_RenderFillRectF(dev.sdl(), &r);
    ++calls;
}

void Painter::FillQuad(const Affine2& quad, Color color) {
    if (color.a <= 0.0f)
        return;
    // FillRect can let a full cover replace a waiting clear; Geometry always has the clear painted
    // first.
    if (quad.b == 0.0f && quad.c == 0.0f) {
        Rect r = quad.TransformRect({0, 0, 1, 1});
        FillRect(r, color);
        return;
    }
    if (Culled(quad.TransformRect({0, 0, 1, 1})))
        return;
    Color corners[4] = {color, color, color, color};
    Geometry(nullptr, {}, quad, corners, BlendMode::Alpha);
}

void Painter::DrawText(const TextLayout& layout, const Affine2& toTarget, Color tint) {
    layout.Draw(*this, toTarget, tint);
}

void Painter::DrawText(const TextLayout& layout, Vec2 topLeft, Color tint) {
    // The -1 turns the layout's downward y into the target's upward one: a layout y of 10 lands 10
    // below topLeft.
    layout.Draw(*this, Affine2{1.0f, 0.0f, 0.0f, -1.0f, topLeft.x, topLeft.y}, tint);
}

Vec2 Painter::MeasureText(std::string_view text, const TextStyle& style,
                          const std::vector<SpritePtr>* sprites) {
    return TextLayout::Measure(text, style, sprites);
}

// Ids start at 1, so the 0 returned for an empty callback never names an overlay, and removing it
// does nothing.
int Painter::AddOverlay(int sortingOrder, OverlayDraw draw, std::string name) {
    if (!draw) {
        Log::Error("Painter::AddOverlay: overlay '" + name + "' has no draw callback; ignored");
        return 0;
    }
    int id = nextOverlayId++;
    Overlays().push_back({id, sortingOrder, nextOverlaySerial++, std::move(name), std::move(draw)});
    return id;
}

void Painter::RemoveOverlay(int id) {
    auto& list = Overlays();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Overlay& o) { return o.id == id; }),
               list.end());
}

// The serial stays as it was, so overlays of equal order still draw in the order they were added.
// A change made during DrawOverlays counts from the next pass, because the running one is already
// sorted.
void Painter::SetOverlayOrder(int id, int sortingOrder) {
    for (auto& o : Overlays())
        if (o.id == id)
            o.order = sortingOrder;
}

int Painter::OverlayCount() {
    return static_cast<int>(Overlays().size());
}

// Call it with no clip pushed: the clip stack is emptied completely after an overlay has drawn,
// including clips pushed by the caller.
void Painter::DrawOverlays(Painter& painter) {
    // A copy, so an overlay may add or remove overlays while they are drawn.
    std::vector<Overlay> list = Overlays();
    std::stable_sort(list.begin(), list.end(), [](const Overlay& a, const Overlay& b) {
        return a.order != b.order ? a.order < b.order : a.serial < b.serial;
    });
    for (auto& o : list) {
        // Looked up in the shared list again, because an earlier overlay may have removed this one
        // during the pass. One added during the pass is not in the copy and waits for the next.
        bool live = false;
        for (auto& current : Overlays())
            live = live || current.id == o.id;
        if (!live)
            continue;
        // A throwing overlay is logged and the rest still draw. The callback runs from the copy,
        // so it stays alive even when it removes its own overlay.
        try {
            o.draw(painter);
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "overlay '" + o.name + "'");
        } catch (...) {
            Log::Exception("unknown exception", "overlay '" + o.name + "'");
        }
        // An overlay that forgot a PopClip must not clip the next one.
        while (painter.clipDepth() > 0)
            painter.PopClip();
    }
}

} // namespace eng
