/*
 * Puts a label's text and settings into one draw command, and measures the same text for layout.
 * Populate serves the drawing; PreferredLayoutSize asks TextSize, which builds a TextStyle from
 * the same fields. A new field that changes the extent of the text has to reach both, or the
 * measured size and the drawn text drift apart.
 */
#include "engine/ui/Label.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UILayout.h"

namespace eng {

Label::Label() {
    // Text blocks nothing by default: a caption on a button leaves the press to the button's image.
    raycastTarget = false;
}

void Label::Populate(UIDrawList& out, const UINode& node) const {
    if (text.empty())
        return;
    UIDrawCommand cmd = MakeCommand(UIDrawCommand::Kind::Text, node);
    if (cmd.color.a <= 0.0f)
        return;
    cmd.text = text;
    cmd.fontSize = fontSize;
    cmd.alignment = alignment;
    cmd.richText = richText;
    cmd.wrap = wrap;
    cmd.bold = bold;
    cmd.lineSpacing = lineSpacing;
    cmd.inlineSprites.assign(sprites.begin(), sprites.end());
    out.commands.push_back(std::move(cmd));
}

Vec2 Label::TextSize(float wrapWidth) const {
    if (text.empty() || fontSize <= 0.0f)
        return {};
    TextStyle style;
    style.fontSize = fontSize;
    style.bold = bold;
    style.richText = richText;
    style.lineSpacing = lineSpacing;
    // Breaking lines takes both the wrap setting and a positive width; otherwise 0 is passed,
    // which measures the text unwrapped.
    style.wrapWidth = wrap && wrapWidth > 0.0f ? wrapWidth : 0.0f;
    style.pixelsPerUnit = 1.0f;
    return TextLayout::Measure(text, style, &sprites);
}

float Label::PreferredLayoutSize(const RectTransform& self, int axis) const {
    // A disabled label answers -1, which cannot be confused with the 0 of an enabled label without
    // text.
    if (!enabled())
        return -1.0f;
    if (axis == 0)
        return TextSize().x;
    // Wrapped to the width it has when that width is its own (fixed anchors); else unwrapped.
    const bool fixedWidth = self.anchorMin.x == self.anchorMax.x;
    // With the anchors apart sizeDelta is relative to the parent: -20 would mean 20 narrower than
    // the anchored span, which is no width to wrap at.
    return TextSize(fixedWidth ? self.sizeDelta.x : 0.0f).y;
}

namespace {
const bool registered = RegisterComponent<Label>("Label")
                            .Base("Graphic")
                            .Field("text", &Label::text)
                            .Field("fontSize", &Label::fontSize)
                            .Field("alignment", &Label::alignment)
                            .Field("richText", &Label::richText)
                            .Field("wrap", &Label::wrap)
                            .Field("bold", &Label::bold)
                            .Field("lineSpacing", &Label::lineSpacing)
                            .Field("sprites", &Label::sprites)
                            .Done();
} // namespace

} // namespace eng
