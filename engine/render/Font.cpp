/*
 * Opens fonts through SDL2_ttf and renders glyphs into white textures, keeping both in one
 * process-wide State. Metrics, GetGlyph and Kerning get their font from Open, which caches it by
 * size and face; GetGlyph adds a second cache for the finished glyphs. Nothing here locks, so
 * calls must not overlap between threads.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace eng {

namespace {

/// A cache that grows without bound would keep every size a tween ever passed through.
constexpr std::size_t kMaxGlyphs = 8192;

struct State {
    std::string files[2] = {FontLibrary::kDefaultRegular, FontLibrary::kDefaultBold};
    bool reported[2] = {false, false};
    std::map<int, TTF_Font*> fonts; // key: size * 2 + bold
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    bool ttfStarted = false;
};

// The State is never deleted, so it can still be used while other statics are being destroyed at
// exit.
State& Get() {
    static State* state = new State();
    return *state;
}

int ClampSize(int size) {
    return std::clamp(size, 1, 512);
}

TTF_Font* Open(bool bold, int size) {
    State& s = Get();
    size = ClampSize(size);
    int key = size * 2 + (bold ? 1 : 0);
    if (auto it = s.fonts.find(key); it != s.fonts.end())
        return it->second;
    // A failed start silences both faces at once, because the cause is the same for both. Failures
    // are not cached: a later call tries again but logs nothing until SetFontFiles resets the
    // flags.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            if (!s.reported[0])
                Log::Error(std::string("FontLibrary: SDL2_ttf cannot start: ") + TTF_GetError());
            s.reported[0] = s.reported[1] = true;
            return nullptr;
        }
        s.ttfStarted = true;
    }
    TTF_Font* font = TTF_OpenFont(s.files[bold ? 1 : 0].c_str(), size);
    if (!font) {
        if (!s.reported[bold ? 1 : 0])
            Log::Error("FontLibrary: cannot open the " + std::string(bold ? "bold" : "regular") + " font " +
                       s.files[bold ? 1 : 0] + ": " + TTF_GetError() + "; text in that face is left out");
        s.reported[bold ? 1 : 0] = true;
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(font, 1);
    s.fonts[key] = font;
    return font;
}

} // namespace

namespace {
unsigned filesVersion = 0;
} // namespace

unsigned FontLibrary::FilesVersion() {
    return filesVersion;
}

// The font and glyph keys do not include the file name, so the caches must be emptied or the old
// faces would go on being served. Naming the same files again also empties them but leaves the
// version as it was.
void FontLibrary::SetFontFiles(const std::string& regular, const std::string& bold) {
    Clear();
    State& s = Get();
    if (s.files[0] != regular || s.files[1] != bold)
        ++filesVersion;
    s.files[0] = regular;
    s.files[1] = bold;
    s.reported[0] = s.reported[1] = false;
}

bool FontLibrary::Available(bool bold) {
    return Open(bold, 16) != nullptr;
}

FontMetrics FontLibrary::Metrics(bool bold, int pixelSize) {
    FontMetrics m;
    if (TTF_Font* f = Open(bold, pixelSize)) {
        m.ascent = TTF_FontAscent(f);
        m.descent = TTF_FontDescent(f);
        m.lineSkip = TTF_FontLineSkip(f);
    }
    return m;
}

const Glyph* FontLibrary::GetGlyph(bool bold, int pixelSize, char32_t codepoint) {
    State& s = Get();
    pixelSize = ClampSize(pixelSize);
    // Bit 0 is the face, the size starts at bit 1 and the code point at bit 12. The largest size,
    // 512, becomes 1024 and stays below 4096, so the parts cannot overlap. 'A' (65) in bold at 16
    // gives 266240 + 32 + 1 = 266273.
    std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 12) |
                        (static_cast<std::uint64_t>(pixelSize) << 1) | (bold ? 1u : 0u);
    if (auto it = s.glyphs.find(key); it != s.glyphs.end())
        return &it->second;
    TTF_Font* font = Open(bold, pixelSize);
    if (!font)
        return nullptr;
    // The whole cache goes at once, and with it the glyphs behind pointers returned earlier.
    // Callers must not keep a pointer across another GetGlyph; a copied Glyph keeps its image
    // alive through the shared pointer.
    if (s.glyphs.size() >= kMaxGlyphs)
        s.glyphs.clear();
    Glyph g;
    // A character the font lacks is drawn as U+FFFD. The key was made before this, so the
    // substitute is cached under the character asked for.
    if (!TTF_GlyphIsProvided32(font, codepoint))
        codepoint = 0xFFFD;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = advance;
    // The rendered image starts at the pen, or at the glyph's left overhang when it reaches back.
    g.offsetX = std::min(0, minx);
    if (maxx > minx) {
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
        SDL_Surface* argb =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (rendered)
            SDL_FreeSurface(rendered);
        if (argb) {
            // Rows are copied one by one because a surface's pitch may be wider than its pixels,
            // while the texture's rows are packed.
            std::vector<std::uint32_t> pixels(static_cast<size_t>(argb->w) * argb->h);
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * argb->w],
                            static_cast<const char*>(argb->pixels) + y * argb->pitch,
                            static_cast<size_t>(argb->w) * 4);
            SDL_UnlockSurface(argb);
            g.image = std::make_shared<Texture>(argb->w, argb->h, std::move(pixels));
            SDL_FreeSurface(argb);
        }
    }
    return &s.glyphs.emplace(key, std::move(g)).first->second;
}

int FontLibrary::Kerning(bool bold, int pixelSize, char32_t previous, char32_t next) {
    TTF_Font* font = Open(bold, pixelSize);
    // A previous of 0 means there is no glyph before this one, as at the start of a line.
    if (!font || previous == 0)
        return 0;
    return TTF_GetFontKerningSizeGlyphs32(font, previous, next);
}

std::size_t FontLibrary::CachedGlyphs() {
    return Get().glyphs.size();
}

void FontLibrary::Clear() {
    State& s = Get();
    s.glyphs.clear();
    for (auto& [key, font] : s.fonts)
        TTF_CloseFont(font);
    s.fonts.clear();
}

} // namespace eng
