/*
 * Polls the network state every frame and moves the panel between hidden and shown. Update() calls
 * OnShow() or OnHide() on a change; OnShow() notes in _isShowMREC and pausedRun what it found or
 * paused, and OnHide() uses those notes to put back no more than that. A count shared by the
 * panels backs AnyShown(), and it has to change in step with _isShow.
 */
#include "game/_Orrin3rd/NoInternet/PanelNoInternet.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"

#include <exception>
#include <utility>

namespace {
// A count and not a flag: with two panels up, hiding one leaves 1, so AnyShown() stays true.
int shownPanels = 0;

// Update() asks this on each offline frame while the panel is hidden, so the warning is given once
// per process instead of once per frame.
bool OfflinePlaySwitch() {
    const RemoteConfigControl* rc = RemoteConfigControl::Instance();
    if (!rc) {
        static bool told = false;
        if (!std::exchange(told, true))
            eng::Log::Warning("PanelNoInternet: no remote configuration; the offline switch reads as off");
        return false;
    }
    return rc->GetBool(EnumRemoteVarible::offline_play_on_off, false);
}

/// The scene on top wants the medium rectangle (its focus shows it).
bool TopWantsMrec() {
    // No navigator, no top controller or one that is not a QorController all count as not wanting
    // it.
    eng::Navigator* navigator = eng::Navigator::Instance();
    auto* top = navigator ? dynamic_cast<QorController*>(navigator->TopController()) : nullptr;
    return top && top->ShowMRec;
}
} // namespace

bool PanelNoInternet::AnyShown() { return shownPanels > 0; }

void PanelNoInternet::Awake() {
    // The listener holds a handle and looks the panel up at each click, so a click does nothing
    // once the handle no longer resolves.
    eng::Handle<PanelNoInternet> self(this);
    if (eng::Button* b = _btnOk.Get())
        b->onClick.AddListener([self] {
            if (PanelNoInternet* p = self.Get())
                p->OnBtnOkClicked();
        });
}

void PanelNoInternet::OnDestroy() {
    // A panel destroyed while shown never reaches OnHide(), so it takes itself out of the count
    // here; otherwise AnyShown() would stay true.
    if (_isShow)
        --shownPanels;
    _isShow = false;
}

void PanelNoInternet::Update() {
    const eng::NetworkReachability reach = eng::Platform::internetReachability();
    if (!_isShow) {
        // The switch only decides whether the panel may appear. Turning it off later does not
        // close a panel that is already up; only a reachable network does.
        if (reach == eng::NetworkReachability::NotReachable && OfflinePlaySwitch())
            OnShow();
    } else if (reach == eng::NetworkReachability::ReachableViaCarrierDataNetwork ||
               reach == eng::NetworkReachability::ReachableViaLocalAreaNetwork) {
        OnHide();
    }
}

void PanelNoInternet::OnShow() {
    if (eng::GameObject* c = _content.Get())
        c->SetActive(true);
    _isShow = true;
    ++shownPanels;
    AdsManager* ads = AdsManager::Instance();
    // Read before HideMRec(), because OnHide() needs to know whether the rectangle was up when the
    // cover came.
    _isShowMREC = ads && ads->IsMrecShow();
    if (_isShowMREC)
        ads->HideMRec();
    // The balloon must not burst, nor a countdown run out, behind the cover.
    eng::Navigator* navigator = eng::Navigator::Instance();
    pausedRun = GameController::HasInstance() && navigator && navigator->CurrentScreen() == ScreenNames::GAME;
    if (pausedRun)
        GameController::Instance()->PauseGame(false);
    RunEvents::Post("offline_panel", {{"shown", true}, {"mrecWasShown", _isShowMREC}, {"pausedRun", pausedRun}});
}

void PanelNoInternet::OnHide() {
    // State and count change first, so whatever the calls below run already sees AnyShown()
    // without this panel.
    _isShow = false;
    --shownPanels;
    if (eng::GameObject* c = _content.Get())
        c->SetActive(false);
    AdsManager* ads = AdsManager::Instance();
    if (ads)
        ads->TryToReInit();
    // Only where the scene now on top still shows one (a popup that came up meanwhile may not).
    const bool restoreMrec = _isShowMREC && ads && TopWantsMrec();
    // restoreMrec is true only when `ads` is not null, so no further check is needed.
    if (restoreMrec)
        ads->ShowMRec();
    if (pausedRun)
        PopupKit::ResumeUnlessHeld("");
    pausedRun = false;
    RunEvents::Post("offline_panel", {{"shown", false}, {"mrecRestored", restoreMrec}});
}

void PanelNoInternet::OnBtnOkClicked() {
    try {
        const bool opened = eng::Platform::systemIntents().OpenWifiSettings();
        if (!opened)
            eng::Log::Info("PanelNoInternet: the Wi-Fi settings could not be opened");
        RunEvents::Post("offline_panel_wifi", {{"opened", opened}});
    } catch (const std::exception& e) {
        eng::Log::Exception(e.what(), "PanelNoInternet.OnBtnOkClicked");
    }
}

namespace {
const bool registered = eng::RegisterComponent<PanelNoInternet>("PanelNoInternet")
                            .Field("_content", &PanelNoInternet::_content)
                            .Field("_btnOk", &PanelNoInternet::_btnOk)
                            .Done();
} // namespace
