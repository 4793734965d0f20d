/*
 * Turns a string and a style into positioned quads that a Painter can draw. Build parses the text
 * into items, flattens them into atoms with an advance each, cuts the atoms into lines and then
 * places each line on its own baseline. The quads stay in the object together with a copy of the
 * arguments, so Matches can tell a caller whether Build has to run again and Draw only walks
 * finished pieces. Label units become layout pixels inside Build, through the style's
 * pixelsPerUnit.
 */
#include "engine/render/TextLayout.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Painter.h"
#include "engine/render/RichText.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

/// Decodes one UTF-8 sequence at `i`; malformed bytes read as U+FFFD, one byte at a time.
char32_t NextCodepoint(const std::string& s, size_t& i) {
    // Needs `i` inside the string; every path moves it forward, so a caller's loop ends on any
    // input.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte gives the number of bytes that follow, or -1 for a stray continuation byte. E2
    // 82 AC has two to follow and builds up as 0x2, 0x82, 0x20AC.
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            // Stepping over the lead byte alone lets the byte that broke the sequence be tried as
            // a new lead, so a valid character there survives.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

// Smallest unit that line breaking moves around. A glyph the font cannot supply keeps a null image
// and zero advance, yet still counts towards its line's height.
struct Atom {
    enum class Kind { Glyph, Space, Sprite, Break };
    Kind kind = Kind::Glyph;
    char32_t codepoint = 0;
    int pixelSize = 0;
    bool bold = false;
    Color color;
    float advance = 0.0f;
    /// Glyph image, or the sprite.
    std::shared_ptr<Texture> image;
    int offsetX = 0;
    SpritePtr sprite;
    float spriteW = 0.0f, spriteH = 0.0f;
};

// The clamp keeps a zero or huge <size> within 1 to 512 pixels; 31.5 rounds to 32.
int PixelSize(float size) {
    return std::clamp(static_cast<int>(std::lround(size)), 1, 512);
}

SpritePtr FindSprite(const RichTextItem& item, const std::vector<SpritePtr>* sprites) {
    if (!sprites)
        return nullptr;
    // An index of zero or more wins over the name. Past the end it gives null, and it can also
    // land on a null entry, so the caller checks the result.
    if (item.spriteIndex >= 0)
        return static_cast<size_t>(item.spriteIndex) < sprites->size() ? (*sprites)[item.spriteIndex]
                                                                       : nullptr;
    for (const auto& s : *sprites)
        if (s && s->name == item.spriteName)
            return s;
    return nullptr;
}

} // namespace

Vec2 AnchorFraction(TextAnchor anchor) {
    // Relies on the enumerators running row by row, three to a row: MiddleRight is 5, giving
    // column 2 and row 1, hence {1.0, 0.5}.
    int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

bool TextLayout::Matches(std::string_view text, const TextStyle& style,
                         const std::vector<SpritePtr>* sprites) const {
    if (!built || text != builtText || !(style == builtStyle))
        return false;
    // A null list and an empty one count as equal, as Build stores both as an empty vector.
    // Sprites are compared by pointer, not by content.
    size_t count = sprites ? sprites->size() : 0;
    if (count != builtSprites.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        if ((*sprites)[i] != builtSprites[i])
            return false;
    return true;
}

void TextLayout::Build(std::string_view text, const TextStyle& style, const std::vector<SpritePtr>* sprites) {
    builtText = std::string(text);
    builtStyle = style;
    builtSprites = sprites ? *sprites : std::vector<SpritePtr>{};
    built = true;
    pieces.clear();
    extent = {};
    boxWidth = 0.0f;
    lines = 0;

    const float scale = style.pixelsPerUnit > 1e-6f ? style.pixelsPerUnit : 1.0f;
    const float baseSize = style.fontSize > 0.0f ? style.fontSize : 1.0f;
    auto items = ParseRichText(text, style.color, baseSize, style.bold, style.richText);
    // Scaling after parsing lets <size> values and the base size share the label's units until
    // here.
    for (auto& item : items)
        item.size *= scale;

    // 1. Atoms: every glyph, space, sprite and break with its advance.
    std::vector<Atom> atoms;
    for (const auto& item : items) {
        if (item.kind == RichTextItem::Kind::LineBreak) {
            Atom a;
            a.kind = Atom::Kind::Break;
            a.pixelSize = PixelSize(item.size);
            atoms.push_back(a);
            continue;
        }
        if (item.kind == RichTextItem::Kind::Sprite) {
            SpritePtr sprite = FindSprite(item, sprites);
            // The height test also guards the division that keeps the sprite's aspect ratio below.
            if (!sprite || sprite->rect.h <= 0) {
                Log::Warning(
                    "Text: no sprite " +
                    (item.spriteIndex >= 0 ? std::to_string(item.spriteIndex) : "'" + item.spriteName + "'") +
                    " in the label's sprite list (\"" + std::string(text.substr(0, 40)) + "\")");
                continue;
            }
            Atom a;
            a.kind = Atom::Kind::Sprite;
            a.pixelSize = PixelSize(item.size);
            a.sprite = sprite;
            a.spriteH = static_cast<float>(a.pixelSize);
            // A 64x32 sprite at 32 pixels becomes 64 wide and advances 65.6, the extra 5% of its
            // height being a gap.
            a.spriteW = a.spriteH * static_cast<float>(sprite->rect.w) / static_cast<float>(sprite->rect.h);
            a.advance = a.spriteW + a.spriteH * 0.05f;
            // Only the text's alpha reaches the sprite; white leaves its own colours as they are.
            a.color = Color::White().WithAlpha(item.color.a);
            atoms.push_back(a);
            continue;
        }
        const int px = PixelSize(item.size);
        // Starts afresh for each item, so no kerning pair spans a change of style.
        char32_t previous = 0;
        for (size_t i = 0; i < item.text.size();) {
            char32_t cp = NextCodepoint(item.text, i);
            Atom a;
            a.kind = (cp == ' ' || cp == '\t') ? Atom::Kind::Space : Atom::Kind::Glyph;
            a.codepoint = cp == '\t' ? U' ' : cp;
            a.pixelSize = px;
            a.bold = item.bold;
            a.color = item.color;
            if (const Glyph* g = FontLibrary::GetGlyph(item.bold, px, a.codepoint)) {
                a.advance = static_cast<float>(g->advance +
                                               FontLibrary::Kerning(item.bold, px, previous, a.codepoint));
                a.image = g->image;
                a.offsetX = g->offsetX;
            }
            // A tab is measured as a space and widened fourfold; it remains a place where a line
            // may break.
            if (cp == '\t')
                a.advance *= 4.0f;
            previous = a.codepoint;
            atoms.push_back(a);
        }
    }

    // 2. Lines: break at explicit breaks and, when wrapping, at the last space that keeps the line inside.
    struct Line {
        size_t begin = 0, end = 0;
        int breakSize = 0;
    };
    std::vector<Line> lineList;
    const float wrap = style.wrapWidth > 0.0f ? style.wrapWidth * scale : 0.0f;
    size_t begin = 0;
    float x = 0.0f;
    size_t lastSpace = SIZE_MAX;
    for (size_t i = 0; i < atoms.size(); ++i) {
        Atom& a = atoms[i];
        if (a.kind == Atom::Kind::Break) {
            lineList.push_back({begin, i, a.pixelSize});
            begin = i + 1;
            x = 0.0f;
            lastSpace = SIZE_MAX;
            continue;
        }
        // Spaces never start a new line themselves; they may run past the wrap width, and
        // placement leaves trailing ones out of the line's width.
        if (a.kind == Atom::Kind::Space) {
            lastSpace = i;
            x += a.advance;
            continue;
        }
        // With wrap 100, glyphs of 20 and a space of 10, "aaaa bbbb" reaches 90 after the space;
        // the first b would make 110, so the line ends before the space and the next begins at
        // that b. The `i > begin` test gives a line at least one atom even when that atom is wider
        // than the wrap.
        if (wrap > 0.0f && x + a.advance > wrap && i > begin) {
            if (lastSpace != SIZE_MAX && lastSpace >= begin) {
                lineList.push_back({begin, lastSpace, 0});
                begin = lastSpace + 1;
            } else {
                // One word wider than the line: break it between characters.
                lineList.push_back({begin, i, 0});
                begin = i;
            }
            lastSpace = SIZE_MAX;
            x = 0.0f;
            // The part of the word already passed moves to the new line, so its advances are
            // counted again.
            for (size_t k = begin; k < i; ++k)
                x += atoms[k].advance;
        }
        x += a.advance;
    }
    // Runs even with no atoms, so empty text still has one line with a height, and a trailing
    // break adds a blank line.
    lineList.push_back({begin, atoms.size(), 0});

    // 3. Placement.
    const int basePx = PixelSize(baseSize * scale);
    std::vector<float> widths(lineList.size(), 0.0f);
    float widest = 0.0f;
    for (size_t l = 0; l < lineList.size(); ++l) {
        size_t end = lineList[l].end;
        // Without this, centred and right-aligned lines would shift left by the width of their
        // trailing spaces.
        while (end > lineList[l].begin && atoms[end - 1].kind == Atom::Kind::Space)
            --end;
        float w = 0.0f;
        for (size_t i = lineList[l].begin; i < end; ++i)
            w += atoms[i].advance;
        widths[l] = w;
        widest = std::max(widest, w);
    }
    boxWidth = wrap > 0.0f ? wrap : widest;
    const float alignFactor = style.alignment == TextAlignment::Center
                                  ? 0.5f
                                  : (style.alignment == TextAlignment::Right ? 1.0f : 0.0f);
    float top = 0.0f;
    for (size_t l = 0; l < lineList.size(); ++l) {
        const Line& line = lineList[l];
        int ascent = 0, descent = 0, skip = 0;
        auto takeMetrics = [&](int px, bool bold) {
            FontMetrics m = FontLibrary::Metrics(bold, px);
            ascent = std::max(ascent, m.ascent);
            descent = std::min(descent, m.descent);
            skip = std::max(skip, m.lineSkip);
        };
        bool any = false;
        for (size_t i = line.begin; i < line.end; ++i) {
            takeMetrics(atoms[i].pixelSize, atoms[i].bold);
            any = true;
        }
        // A line without atoms takes its height from the break that ended it, or from the base
        // size if no explicit break did.
        if (!any)
            takeMetrics(line.breakSize > 0 ? line.breakSize : basePx, style.bold);
        // Mixed sizes share this baseline: with ascents 40 and 20 on one line, the smaller glyph's
        // image starts 20 pixels below the line's top.
        const float baseline = top + static_cast<float>(ascent);
        float pen = (boxWidth - widths[l]) * alignFactor;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Atom& a = atoms[i];
            if (a.kind == Atom::Kind::Glyph && a.image) {
                // SDL_ttf renders a glyph with its font's ascent above the baseline.
                FontMetrics m = FontLibrary::Metrics(a.bold, a.pixelSize);
                Quad q;
                q.texture = a.image;
                q.source = {0, 0, a.image->width(), a.image->height()};
                q.rect = Rect(pen + static_cast<float>(a.offsetX), baseline - static_cast<float>(m.ascent),
                              static_cast<float>(a.image->width()), static_cast<float>(a.image->height()));
                q.color = a.color;
                pieces.push_back(std::move(q));
            } else if (a.kind == Atom::Kind::Sprite) {
                Quad q;
                q.texture = a.sprite->texture;
                q.source = a.sprite->rect;
                // Puts 85% of the sprite above the baseline: one 40 pixels high reaches 34 above
                // and 6 below.
                q.rect = Rect(pen, baseline - a.spriteH * 0.85f, a.spriteW, a.spriteH);
                q.color = a.color;
                q.sprite = true;
                // Draw dereferences the texture of every piece unchecked, so pieces without one
                // must not be stored.
                if (q.texture)
                    pieces.push_back(std::move(q));
            }
            // Advances for undrawn atoms too, keeping positions in step with the widths measured
            // above.
            pen += a.advance;
        }
        top += static_cast<float>(skip) * std::max(style.lineSpacing, 0.0f);
    }
    lines = static_cast<int>(lineList.size());
    extent = {widest, top};
}

void TextLayout::Draw(Painter& painter, const Affine2& toTarget, Color tint) const {
    for (const Quad& q : pieces) {
        // The unit quad's v = 1 is the piece's top edge, which in layout space (y down) is rect.y.
        Affine2 local{q.rect.w, 0.0f, 0.0f, -q.rect.h, q.rect.x, q.rect.y + q.rect.h};
        painter.DrawTexture(*q.texture, q.source, toTarget * local, q.color * tint);
    }
}

// The result is in layout pixels, so a caller wanting label units divides by the style's
// pixelsPerUnit.
Vec2 TextLayout::Measure(std::string_view text, const TextStyle& style,
                         const std::vector<SpritePtr>* sprites) {
    TextLayout layout;
    layout.Build(text, style, sprites);
    return layout.size();
}

} // namespace eng
