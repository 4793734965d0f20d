#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace eng {

class Toggle;

/// Keeps at most one of its toggles on (radio buttons, the page dots of the level pages). A toggle joins by
/// naming the group in its `group` field (or SetGroup). When one member turns on, every other member turns
/// off (each raising its onValueChanged). Without `allowSwitchOff`, a click on the member that is on leaves
/// it on.
class ToggleGroup : public Component {
public:
    ToggleGroup() { receivesUpdates = false; }

    bool allowSwitchOff = false;

    /// The members, in the order they joined.
    std::vector<Toggle*> Toggles() const;
    /// The first member that is on, or null.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    /// Turns every member off (only when `allowSwitchOff`, as a player could not do otherwise).
    void SetAllTogglesOff(bool notify = true);

    // Called by Toggle.
    void Join(Toggle* toggle);
    void Leave(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle, bool notify);

private:
    std::vector<Handle<Toggle>> members;
};

} // namespace eng
