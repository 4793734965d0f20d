#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Affine2.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Painter;

/// Horizontal alignment of the lines of a text block.
enum class TextAlignment { Left, Center, Right };

/// Which point of a text block sits at its position.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// The fraction of the block's size from its top-left corner that an anchor names (x right, y down).
Vec2 AnchorFraction(TextAnchor anchor);

/// How a block of text is set.
struct TextStyle {
    /// Em size in the label's units (rich-text <size> values are in the same units).
    float fontSize = 32.0f;
    Color color = Color::White();
    bool bold = false;
    TextAlignment alignment = TextAlignment::Left;
    /// Lines break at spaces to stay within this width, in the label's units; 0 for no wrapping.
    float wrapWidth = 0.0f;
    /// Multiplies the font's line height.
    float lineSpacing = 1.0f;
    bool richText = true;
    /// Layout pixels per label unit: 1 for UI text (its units are pixels); world text sets it so glyphs
    /// are rendered at the size they show on screen.
    float pixelsPerUnit = 1.0f;

    bool operator==(const TextStyle&) const = default;
};

/// Text set into lines, ready to draw: every glyph and inline sprite placed in layout space (pixels, origin
/// at the block's top-left, y down). Built once and kept while the text and style stay the same.
class TextLayout {
public:
    /// One drawn piece: a glyph image or an inline sprite.
    struct Quad {
        std::shared_ptr<Texture> texture;
        PixelRect source;
        /// Layout-space rectangle: x, y of its top-left corner, size.
        Rect rect;
        Color color;
        /// Inline sprites keep their own colours; glyph images are white and take the text colour.
        bool sprite = false;
    };

    /// Sets `text`; `sprites` is the label's list for <sprite=N> and <sprite name="x">.
    void Build(std::string_view text, const TextStyle& style,
               const std::vector<SpritePtr>* sprites = nullptr);
    /// True when Build with these arguments would give this layout again.
    bool Matches(std::string_view text, const TextStyle& style, const std::vector<SpritePtr>* sprites) const;

    /// Width of the longest line and height of all lines, in pixels.
    Vec2 size() const { return extent; }
    /// The width lines are aligned in: the wrap width when wrapping, else the longest line.
    float alignWidth() const { return boxWidth; }
    int lineCount() const { return lines; }
    const std::vector<Quad>& quads() const { return pieces; }
    bool empty() const { return pieces.empty(); }

    /// Draws through `toTarget` (layout space to target pixels), colours multiplied by `tint`.
    void Draw(Painter& painter, const Affine2& toTarget, Color tint = Color::White()) const;

    /// Size of `text` set in `style` (a layout built and thrown away).
    static Vec2 Measure(std::string_view text, const TextStyle& style,
                        const std::vector<SpritePtr>* sprites = nullptr);

private:
    std::string builtText;
    TextStyle builtStyle;
    std::vector<SpritePtr> builtSprites;
    bool built = false;

    std::vector<Quad> pieces;
    Vec2 extent{};
    float boxWidth = 0.0f;
    int lines = 0;
};

} // namespace eng
