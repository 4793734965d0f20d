#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace eng {

Button::Button() = default;

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    Handle<Button> self(this);
    UIMethods::InvokeAll(onClickCalls);
    if (!self)
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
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
