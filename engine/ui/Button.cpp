/*
 * Turns pointer events into clicks and animates the shrink of a held button. Pointer down and up
 * merely set flags and record the resting scale; LateUpdate then moves the scale a step per frame
 * until it is back at rest. A click runs the file-bound handlers before the code listeners, and
 * hit testing on release uses the resting scale.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

Button::Button() = default;

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    // A file-bound handler may destroy this button, so the handle is tested before onClick, a
    // member, is touched.
    Handle<Button> self(this);
    UIMethods::InvokeAll(onClickCalls);
    if (!self)
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

bool Button::ContainsAtRest(Vec2 point) const {
    Transform* self = transform();
    if (!self)
        return false;
    Transform* t = ScaleTransform();
    const bool shrunk = scaling && t && t->localScale() != restScale;
    Vec2 now{1.0f, 1.0f};
    if (shrunk) {
        // Resolve the rectangle as it is at rest; the scale goes back before anything else runs.
        now = t->localScale();
        t->SetLocalScale(restScale);
    }
    UINode node;
    bool found = UILayout::ComputeNode(self, node);
    if (shrunk)
        t->SetLocalScale(now);
    // A target scaled to zero on an axis has no inverse to map the point with, so it counts as a
    // miss.
    if (!found || std::fabs(node.toScreen.Determinant()) < 1e-12f)
        return false;
    if (node.clipped && !node.clip.Contains(point))
        return false;
    return node.localRect.Contains(node.toScreen.Inverse().Apply(point));
}

Transform* Button::ScaleTransform() const {
    if (Transform* t = scaleTarget.Get())
        return t;
    return transform();
}

void Button::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (!scaleOnPress || !IsInteractable())
        return;
    // Pressing again during the spring back keeps the old rest scale; capturing 0.95 midway would
    // make the button settle smaller after each quick tap.
    if (Transform* t = ScaleTransform(); t && !scaling)
        restScale = t->localScale();
    held = true;
    scaling = true;
}

void Button::OnPointerUp(PointerEventData& eventData) {
    Selectable::OnPointerUp(eventData);
    held = false;
}

void Button::OnDisable() {
    Selectable::OnDisable();
    // Never leave a button shrunk when its popup closes mid-press.
    if (scaling)
        if (Transform* t = ScaleTransform())
            t->SetLocalScale(restScale);
    scaling = false;
    held = false;
}

void Button::LateUpdate() {
    Selectable::LateUpdate();
    if (!scaling)
        return;
    Transform* t = ScaleTransform();
    if (!t) {
        scaling = false;
        return;
    }
    Vec2 target = held ? restScale * pressedScale : restScale;
    Vec2 now = t->localScale();
    // With rest scale 1, pressedScale 0.92 and scaleDuration 0.08, a 0.016 s frame gives a step of
    // 0.016 per axis. The root of two turns that into diagonal distance, since x and y move
    // together, so the trip takes five frames. The floor keeps the step above zero when
    // pressedScale is 1.
    float span = std::max(1e-4f, std::abs(restScale.x) * std::abs(1.0f - pressedScale));
    float step = scaleDuration > 0.0f ? span * Time::unscaledDeltaTime() / scaleDuration : 1e9f;
    Vec2 next = Vec2::MoveTowards(now, target, step * 1.4142136f);
    t->SetLocalScale(next);
    if (!held && next == restScale)
        scaling = false;
}

namespace {
const bool registered = RegisterComponent<Button>("Button")
                            .Base("Selectable")
                            .Field("onClick", &Button::onClickCalls)
                            .Field("scaleOnPress", &Button::scaleOnPress)
                            .Field("pressedScale", &Button::pressedScale)
                            .Field("scaleDuration", &Button::scaleDuration)
                            .Field("scaleTarget", &Button::scaleTarget)
                            .Done();
} // namespace

} // namespace eng
