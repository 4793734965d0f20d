#include "engine/ui/Toggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace eng {

Toggle::Toggle() = default;

void Toggle::SetIsOn(bool value) {
    if (on == value)
        return;
    on = value;
    UpdateGraphic();
    Handle<Toggle> self(this);
    UIMethods::InvokeAll(onValueChangedCalls, UIArgument{value});
    if (!self)
        return;
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    on = value;
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!on);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get())
        g->crossFadeAlpha = on ? 1.0f : 0.0f;
}

bool Toggle::Register() {
    return RegisterComponent<Toggle>("Toggle")
        .Base("Selectable")
        .Field("isOn", &Toggle::on)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChangedCalls)
        .Done();
}

namespace {
const bool registered = Toggle::Register();
} // namespace

} // namespace eng
