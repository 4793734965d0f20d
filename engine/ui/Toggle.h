#pragma once

#include "engine/ui/PersistentCall.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace eng {

class Graphic;
class ToggleGroup;

/// An on/off switch. A click flips it; the check graphic shows while it is on. Every change of state (by a
/// click or by SetIsOn) runs the handlers bound in its file (`onValueChanged` there, given the new state) and
/// then the listeners added in code.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle();

    /// Shown while the toggle is on.
    Handle<Graphic> graphic;
    /// The group that keeps one of its toggles on (none when unset). Set it with SetGroup at run time.
    Handle<ToggleGroup> group;
    UIEvent<bool> onValueChanged;
    std::vector<PersistentCall> onValueChangedCalls;

    bool isOn() const { return on; }
    /// Sets the state; a change raises onValueChanged.
    void SetIsOn(bool value);
    /// Sets the state without raising anything.
    void SetIsOnWithoutNotify(bool value);

    /// Joins a group (null leaves it); a toggle that is on turns the group's others off.
    void SetGroup(ToggleGroup* value);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& eventData) override;

    /// Declares the component and its fields (called once by the registration in Toggle.cpp).
    static bool Register();

private:
    void UpdateGraphic();
    void Set(bool value, bool notify);
    bool on = true;
    /// The group this toggle joined (to leave it when `group` changes or the toggle goes).
    Handle<ToggleGroup> joined;
};

} // namespace eng
