#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"

#include <string>
#include <vector>

namespace eng {

/// Text drawn in the world (the stage's level number). Sizes are world units; glyphs are rendered at the
/// pixel size they show at, so text stays sharp at any camera size.
///
/// On a plain transform, `anchor` names the point of the text block that sits at the object's origin.
/// On a RectTransform the block is placed inside the rectangle (sizeDelta, around the pivot, at the
/// anchored position): `anchor` names the point of both that meet, and lines wrap at the rectangle's width
/// when `wordWrap` is on.
class TextMesh : public Renderer {
public:
    std::string text;
    /// Em size in world units.
    float fontSize = 0.5f;
    Color color = Color::White();
    bool bold = false;
    TextAlignment alignment = TextAlignment::Center;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    float lineSpacing = 1.0f;
    bool richText = true;
    /// Wrap at this width in world units (0: no wrapping; a RectTransform's width when wordWrap is on).
    float wrapWidth = 0.0f;
    bool wordWrap = true;
    /// The inline sprites <sprite=N> picks from.
    std::vector<SpritePtr> sprites;

    void SetText(std::string value) { text = std::move(value); }

    Rect bounds() const override;
    void Render(RenderContext& context) override;

    /// The laid-out text for a camera of `pixelsPerUnit`, rebuilt only when something changed.
    const TextLayout& Layout(float pixelsPerUnit) const;
    /// Size of the text block in world units.
    Vec2 TextSize() const;

private:
    /// Layout space to the object's space, for a layout built at `pixelsPerWorld`.
    Affine2 LayoutToLocal(const TextLayout& layout, float pixelsPerWorld) const;
    float PixelsPerWorld(float pixelsPerUnit) const;

    mutable TextLayout layout;
};

template <> struct EnumNames<TextAlignment> {
    static const std::vector<std::pair<TextAlignment, const char*>>* Names() {
        static const std::vector<std::pair<TextAlignment, const char*>> names = {
            {TextAlignment::Left, "Left"},
            {TextAlignment::Center, "Center"},
            {TextAlignment::Right, "Right"}};
        return &names;
    }
};

template <> struct EnumNames<TextAnchor> {
    static const std::vector<std::pair<TextAnchor, const char*>>* Names() {
        static const std::vector<std::pair<TextAnchor, const char*>> names = {
            {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
            {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
            {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
            {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
            {TextAnchor::LowerRight, "LowerRight"}};
        return &names;
    }
};

} // namespace eng
