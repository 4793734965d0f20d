/*
 * Gives graphics their shared lookups, a rectangular hit test, and the colour and draw command
 * that derived types build on. Populate adds nothing here; an override can start from MakeCommand,
 * which takes geometry and clipping from the resolved node and the colour from FinalColor.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UILayout.h"

namespace eng {

Graphic::Graphic() {
    receivesUpdates = false;
}

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? gameObject()->rectTransform() : nullptr;
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

void Graphic::Populate(UIDrawList&, const UINode&) const {}

bool Graphic::HitTest(Vec2 localPoint, const UINode& node) const {
    return node.localRect.Contains(localPoint);
}

Color Graphic::FinalColor(const UINode& node) const {
    Color c = color * tint;
    // Both factors are clamped to 0..1, so neither can raise the alpha: from 0.8, factors of 0.5
    // and 0.5 give 0.2, and 2 and 0.5 give 0.4.
    c.a *= Mathf::Clamp01(node.alpha) * Mathf::Clamp01(crossFadeAlpha);
    return c;
}

UIDrawCommand Graphic::MakeCommand(UIDrawCommand::Kind kind, const UINode& node) const {
    UIDrawCommand cmd;
    cmd.kind = kind;
    cmd.source = gameObject();
    cmd.transform = node.toScreen;
    cmd.rect = node.localRect;
    cmd.color = FinalColor(node);
    cmd.clipped = node.clipped;
    cmd.clip = node.clip;
    return cmd;
}

namespace {
// Fields every graphic shares; derived types name this base.
const bool registered = RegisterComponent<Graphic>("Graphic")
                            .Field("color", &Graphic::color)
                            .Field("raycastTarget", &Graphic::raycastTarget)
                            .Done();
} // namespace

} // namespace eng
