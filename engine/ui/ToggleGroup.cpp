/*
 * Holds a group's members as handles, so a destroyed toggle reads as null and is skipped. Join and
 * Leave sweep such entries out, and NotifyToggleOn turns the others off. Join order decides which
 * toggle ActiveToggle returns.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace eng {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& h : members)
        if (Toggle* t = h.Get())
            out.push_back(t);
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : Toggles())
        if (t->isOn())
            return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    if (!allowSwitchOff)
        return;
    for (Toggle* t : Toggles()) {
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::Join(Toggle* toggle) {
    std::erase_if(members, [](const Handle<Toggle>& h) { return !h.Get(); });
    // A toggle that joins again keeps its old place in the order.
    for (const auto& h : members)
        if (h.Get() == toggle)
            return;
    members.emplace_back(toggle);
}

void ToggleGroup::Leave(Toggle* toggle) {
    std::erase_if(members, [toggle](const Handle<Toggle>& h) { return !h.Get() || h.Get() == toggle; });
}

// Unlike SetAllTogglesOff, this ignores allowSwitchOff, as `toggle` itself is left alone.
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Handles: a listener may destroy members while the others are turned off.
    std::vector<Handle<Toggle>> others = members;
    for (auto& h : others) {
        Toggle* t = h.Get();
        // With A and B on and C off, a call for B touches only A.
        if (!t || t == toggle || !t->isOn())
            continue;
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

namespace {
// Initialising this constant is what runs the registration.
const bool registered =
    RegisterComponent<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff).Done();
} // namespace

} // namespace eng
