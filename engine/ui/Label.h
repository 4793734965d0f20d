#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITypes.h"

#include <string>
#include <vector>

namespace eng {

/// Rich text in a UI rectangle: <color=#RRGGBB>..</color>, <size=N>..</size>, <b>..</b>, inline sprites
/// <sprite=N> (an index into `sprites`) and line breaks, laid out and drawn by the render module's text.
///
/// A label reports the size of its text to layout groups and content size fitters: its preferred width is the
/// width of the longest line unwrapped, its preferred height the height of the text wrapped to its width
/// (a price or coin pill grows with its text).
class Label : public Graphic, public ILayoutElementSource {
public:
    Label();

    /// The text shown (with its tags, when `richText`).
    std::string text;
    /// Font size in canvas units.
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    /// Break lines to fit the rectangle's width.
    bool wrap = true;
    bool bold = false;
    /// Line height as a multiple of the font's line skip.
    float lineSpacing = 1.0f;
    /// The sprites <sprite=N> picks from.
    std::vector<SpritePtr> sprites;

    void SetText(const std::string& value) { text = value; }

    void Populate(UIDrawList& out, const UINode& node) const override;

    /// The text's size in canvas units: unwrapped (wrapWidth 0) or broken at `wrapWidth`.
    Vec2 TextSize(float wrapWidth = 0.0f) const;
    float PreferredLayoutSize(const RectTransform& self, int axis) const override;
};

} // namespace eng
