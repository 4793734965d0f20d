#pragma once

#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace eng {

/// One glyph at one size: a white image with coverage in alpha, and where to put it.
struct Glyph {
    /// Null for glyphs with no ink (spaces).
    std::shared_ptr<Texture> image;
    /// Horizontal offset of the image from the pen position, in pixels.
    int offsetX = 0;
    /// Pen advance in pixels.
    int advance = 0;
};

/// Vertical metrics of a font at one size, in pixels.
struct FontMetrics {
    int ascent = 0;
    int descent = 0; ///< negative: below the baseline
    int lineSkip = 0;
};

/// The game's fonts (DejaVu Sans and its bold face, through SDL2_ttf) with caches of opened sizes and of
/// rendered glyphs, so a label rebuilt every frame costs no glyph rendering after its first frame.
/// A missing font file is reported once; text then draws nothing and measures zero.
class FontLibrary {
public:
    static constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    /// Replaces the font files (closing what was open).
    static void SetFontFiles(const std::string& regular, const std::string& bold);
    /// Moves on whenever SetFontFiles names other files (text measures may then differ; the UI layout
    /// reads it).
    static unsigned FilesVersion();
    /// True when the font of that face can be opened.
    static bool Available(bool bold = false);

    /// Sizes are whole pixels (em size), clamped to 1..512.
    static FontMetrics Metrics(bool bold, int pixelSize);
    /// The glyph, rendered on first use; null when the font is unavailable.
    static const Glyph* GetGlyph(bool bold, int pixelSize, char32_t codepoint);
    /// Extra advance between two glyphs (usually 0 or negative).
    static int Kerning(bool bold, int pixelSize, char32_t previous, char32_t next);

    /// Glyphs held in the cache (tests, benchmarks).
    static std::size_t CachedGlyphs();
    /// Closes every font and drops every glyph.
    static void Clear();
};

} // namespace eng
