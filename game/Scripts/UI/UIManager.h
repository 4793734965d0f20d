#pragma once

#include "engine/core/Component.h"

/// The debug switch that hides or shows every marked UI element (UIActiveObject) at once.
class UIManager : public eng::Component {
public:
    UIManager() { receivesUpdates = false; }

    /// Whether the marked elements are shown.
    bool enabledUI = true;

    /// The switch's press handler: flips `enabledUI` and sends it on "ACTIVE_UI".
    void OnClickActiveUI();
};
