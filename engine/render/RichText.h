#pragma once

#include "engine/math/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// One piece of parsed rich text: a run of characters in one style, an inline sprite, or a line break.
struct RichTextItem {
    enum class Kind { Text, Sprite, LineBreak };
    Kind kind = Kind::Text;
    /// The characters of a text run (UTF-8, tags removed).
    std::string text;
    Color color;
    /// Font size in the label's own units (pixels for UI text, world units for world text).
    float size = 0.0f;
    bool bold = false;
    /// <sprite=N>: the index into the label's sprite list; -1 when the sprite is named.
    int spriteIndex = -1;
    /// <sprite name="x">: the sprite's name.
    std::string spriteName;
};

/// The rich-text subset the game writes:
///   <color=#RRGGBB>, <color=#RRGGBBAA>, <color=red> (or ="red") .. </color>   colour, nested
///   <size=N>, <size=N%> .. </size>                                             size, nested
///   <b> .. </b>                                                                bold
///   <sprite=N>, <sprite name="x">                                              inline sprite
///   <br>, "\n" and the two characters \n                                       line break
/// A tag that is not one of these, or is malformed, is kept as plain text, as is everything when `rich` is
/// false (line breaks still apply). Unclosed tags run to the end; stray closing tags are dropped.
std::vector<RichTextItem> ParseRichText(std::string_view text, Color baseColor, float baseSize,
                                        bool baseBold = false, bool rich = true);

/// A named rich-text colour ("red", "white", ...); false for an unknown name.
bool NamedRichTextColor(std::string_view name, Color& out);

/// The text with every recognised tag removed (line breaks become "\n").
std::string StripRichText(std::string_view text);

} // namespace eng
