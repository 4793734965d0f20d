#pragma once

#include "engine/ui/PersistentCall.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace eng {

class Graphic;

/// An on/off switch. A click flips it; the check graphic shows while it is on. Every change of state (by a
/// click or by SetIsOn) runs the handlers bound in its file (`onValueChanged` there, given the new state) and
/// then the listeners added in code.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle();

    /// Shown while the toggle is on.
    Handle<Graphic> graphic;
    UIEvent<bool> onValueChanged;
    std::vector<PersistentCall> onValueChangedCalls;

    bool isOn() const { return on; }
    /// Sets the state; a change raises onValueChanged.
    void SetIsOn(bool value);
    /// Sets the state without raising anything.
    void SetIsOnWithoutNotify(bool value);

    void OnEnable() override;
    void OnPointerClick(PointerEventData& eventData) override;

    /// Declares the component and its fields (called once by the registration in Toggle.cpp).
    static bool Register();

private:
    void UpdateGraphic();
    bool on = true;
};

} // namespace eng
