#pragma once

#include "engine/core/Handle.h"
#include "game/Scripts/UI/QorController.h"

namespace eng {
class GameObject;
}

/// Shown by the connectivity watch while the network is unreachable ("PopupNoInternet"): pauses the run,
/// ignores the back key, and opens the system's settings from its button. The watch closes it once the
/// network is back; it then resumes the run unless another popup holds it.
class PopupNoInternet : public QorController {
public:
    /// The settings button; the first label among its children carries the caption.
    eng::Handle<eng::GameObject> btnOpenSettings;

    void OnEnable() override;
    void OnDisable() override;
    void OnKeyBack() override {}
    void OnBtnOpenSettingsClicked();
};
