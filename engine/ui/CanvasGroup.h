#pragma once

#include "engine/core/Component.h"

namespace eng {

/// Fades and switches a whole UI subtree: the alpha multiplies every graphic below it (nested groups multiply
/// too), `interactable` off makes every button and toggle below it ignore input, and `blocksRaycasts` off
/// lets pointer hits pass through everything below it.
class CanvasGroup : public Component {
public:
    CanvasGroup() { receivesUpdates = false; }

    /// Opacity 0..1 (values outside are clamped when used).
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Start afresh: the groups above this one no longer count.
    bool ignoreParentGroups = false;
};

} // namespace eng
