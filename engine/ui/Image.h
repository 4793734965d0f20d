#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

/// Shows a sprite (or a plain colour when it has none) over its rectangle ("imageType" in files: Simple,
/// Sliced or Filled). A Filled image shows only part of
/// the sprite: `fillAmount` of it, growing from `fillOrigin` (a progress bar, a countdown ring).
class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
    /// Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top,
    /// 3 left.
    enum Origin { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };

    SpritePtr sprite;
    Type type = Type::Simple;
    /// Keep the sprite's proportions inside the rectangle (centred).
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    /// Share shown, 0..1 (values outside are clamped).
    float fillAmount = 1.0f;
    /// Radial fills turn clockwise from their origin.
    bool fillClockwise = true;
    /// Horizontal and vertical fills of a sprite with borders draw it sliced into the filled part, so a
    /// bar keeps its rounded ends at any fill (instead of cutting the picture).
    bool fillSliced = false;
    /// Scales the sprite's pixels per unit for sliced drawing: 2 draws the borders half as wide.
    float pixelsPerUnitMultiplier = 1.0f;

    /// Canvas units per sprite pixel of the borders when sliced: the sprite's pixels per unit against the
    /// canvas's 100, times the multiplier.
    float BorderScale() const;

    /// Sizes the rectangle to the sprite's own size (pixels at 100 per unit, the canvas's reference).
    void SetNativeSize();

    void Populate(UIDrawList& out, const UINode& node) const override;

private:
    Rect DrawRect(const Rect& local) const;
};

} // namespace eng
