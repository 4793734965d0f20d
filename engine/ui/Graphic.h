#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/UIDrawList.h"

namespace eng {

class Canvas;
class RectTransform;
struct UINode;

/// Base of everything a canvas draws (images, raw images, labels, UI particles). A graphic lives on an object
/// with a RectTransform under a canvas; the UI layout resolves its rectangle each frame.
class Graphic : public Component {
public:
    Graphic();

    Color color = Color::White();
    /// Whether pointer hits stop at this graphic (and reach the handlers on it and above it).
    bool raycastTarget = true;
    /// Multiplies `color` while drawing; buttons and toggles set it for their colour transition. Not saved.
    Color tint = Color::White();
    /// Multiplies the alpha while drawing; a toggle hides its check graphic with it. Not saved.
    float crossFadeAlpha = 1.0f;

    RectTransform* rectTransform() const;
    /// The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    /// Alpha of `color` (for fades).
    float GetAlpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    /// Adds this graphic's draw commands for its resolved node. `alpha` is the canvas groups' product.
    virtual void Populate(UIDrawList& out, const UINode& node) const;
    /// Whether a point in local space (canvas units at the pivot) hits this graphic; the default is its
    /// rectangle.
    virtual bool HitTest(Vec2 localPoint, const UINode& node) const;

protected:
    /// The colour to draw with: colour, tint and the groups' alpha.
    Color FinalColor(const UINode& node) const;
    /// A command with the common parts filled in.
    UIDrawCommand MakeCommand(UIDrawCommand::Kind kind, const UINode& node) const;
};

} // namespace eng
