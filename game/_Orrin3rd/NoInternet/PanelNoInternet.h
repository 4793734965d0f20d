#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {
class Button;
class GameObject;
} // namespace eng

/// The offline cover: while the remote switch `offline_play_on_off` is on and the network is unreachable,
/// it covers the screen (taking input), pauses a level under it, takes the medium rectangle off, and its
/// button opens the Wi-Fi settings. On the first reachable frame it hides, asks for the mediation SDK's
/// re-initialisation, puts the medium rectangle back when it was up and the top scene still wants it, and
/// lets the level go on unless a popup holds it. Posts "offline_panel" {"shown", ...} on the event log.
class PanelNoInternet : public eng::Component {
public:
    eng::Handle<eng::GameObject> _content;
    eng::Handle<eng::Button> _btnOk;
    bool _isShow = false;
    bool _isShowMREC = false;

    /// Whether a panel covers the screen (popups that close under it leave the run paused).
    static bool AnyShown();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnBtnOkClicked();

private:
    void OnShow();
    void OnHide();
    /// This panel paused the level when it showed.
    bool pausedRun = false;
};
