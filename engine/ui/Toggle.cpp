/*
 * Holds an on/off state, shows it through the check graphic and reports changes. The setters and
 * clicks end in Set, which updates the graphic, tells the group, then runs the bound calls and
 * last the code listeners. The handle joined records the group actually entered, so leaving works
 * even after group has changed.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace eng {

Toggle::Toggle() = default;

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    if (on == value) {
        // Refreshed even without a change, so a graphic assigned later can pick up the state.
        UpdateGraphic();
        return;
    }
    on = value;
    UpdateGraphic();
    // The group and the handlers may destroy this toggle. The handle is tested after each of them,
    // before members are used again.
    Handle<Toggle> self(this);
    if (on)
        if (ToggleGroup* g = group.Get(); g && isActiveAndEnabled())
            g->NotifyToggleOn(this, notify);
    if (!self || !notify)
        return;
    UIMethods::InvokeAll(onValueChangedCalls, UIArgument{value});
    if (!self)
        return;
    onValueChanged.Invoke(value);
}

void Toggle::SetGroup(ToggleGroup* value) {
    if (ToggleGroup* old = joined.Get(); old && old != value)
        old->Leave(this);
    group = value;
    joined = nullptr;
    // An inactive toggle only records the group; OnEnable joins it later.
    if (value && isActiveAndEnabled()) {
        value->Join(this);
        joined = value;
        if (on)
            value->NotifyToggleOn(this, true);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.Get()) {
        g->Join(this);
        joined = g;
        if (on)
            g->NotifyToggleOn(this, true);
    }
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = joined.Get())
        g->Leave(this);
    joined = nullptr;
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = joined.Get())
        g->Leave(this);
    joined = nullptr;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    // A group's member that is on stays on, unless the group lets every member go off.
    if (on)
        if (ToggleGroup* g = group.Get(); g && !g->allowSwitchOff)
            return;
    SetIsOn(!on);
}

void Toggle::UpdateGraphic() {
    // Hides the graphic by alpha alone, leaving its object active.
    if (Graphic* g = graphic.Get())
        g->crossFadeAlpha = on ? 1.0f : 0.0f;
}

// Being a member lets it take the address of the private field on.
bool Toggle::Register() {
    return RegisterComponent<Toggle>("Toggle")
        .Base("Selectable")
        .Field("isOn", &Toggle::on)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group)
        .Field("onValueChanged", &Toggle::onValueChangedCalls)
        .Done();
}

namespace {
const bool registered = Toggle::Register();
} // namespace

} // namespace eng
