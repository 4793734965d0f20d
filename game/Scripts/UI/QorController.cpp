/*
 * Supplies the default behaviour shared by screens and popups: start-up order, shown and hidden
 * events, show sound, back key and banner choice. Start and OnEnable cooperate through IsStarted,
 * so OnEnableFS runs once per activation and not before Start. Gaining focus leads to ShowAds,
 * which hides the ads and then applies three flags that the change hooks keep exclusive. The
 * registrations at the end make the fields and OnKeyBack reachable by name.
 */
#include "game/Scripts/UI/QorController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

QorController::QorController() = default;

void QorController::Awake() {
    BgmName = "";
    BgmType = Bgm::NONE;
    IsCache = true;
}

void QorController::Start() {
    if (!eng::Navigator::Instance())
        OnStartWithoutSceneManager();
    OnEnableFS();
    // Set last: OnEnable skips OnEnableFS while this is false, so the first activation runs it
    // from here only.
    IsStarted = true;
}

void QorController::OnStartWithoutSceneManager() {}

void QorController::OnEnableFS() {}

void QorController::OnEnable() {
    if (IsStarted)
        OnEnableFS();
}

void QorController::OnSet(const std::any&) {}

namespace {
// Screens and popups report their appearance on the run's event log (headless runs print it).
void PostScene(const QorController& controller, bool shown) {
    const std::string& name = controller.gameObject()->name;
    // Searching from position 0 tests just the start of the name, so "PopupRate" is a popup while
    // a name with "Popup" further in is a screen.
    const bool popup = name.rfind("Popup", 0) == 0;
    RunEvents::Post(popup ? (shown ? "popup_opened" : "popup_closed") : (shown ? "screen_opened" : "screen_closed"),
                    {{"name", name}});
}
} // namespace

void QorController::OnShow() {
    PostScene(*this, true);
    if (playSoundOnEnable)
        SoundController::PlaySFX(onEnableSound, 1.0f, false);
}

void QorController::OnHide() {}

void QorController::OnDisable() {
    PostScene(*this, false);
}

void QorController::OnFocus(bool isFocus) {
    if (isFocus)
        ShowAds();
}

void QorController::OnKeyBack() {
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        navigator->Close(false, nullptr);
}

void QorController::ShowAds() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads)
        return;
    // Comes before the flags are read, so a controller with all three false asks for no ad after
    // gaining focus.
    ads->HideAllMrecBA();
    if (ShowMRec)
        ads->ShowMRec();
    if (ShowCombineBanner)
        ads->ShowCombineBanner(8);
    if (ShowMaxBanner)
        ads->ShowOnlyMaxBanner();
}

void QorController::OnMrecChange() {
    // Only switching a flag on clears the other two; switching it off changes nothing else, so all
    // three may be false.
    if (!ShowMRec)
        return;
    ShowCombineBanner = false;
    ShowMaxBanner = false;
}

void QorController::OnCombineBannerChange() {
    if (!ShowCombineBanner)
        return;
    ShowMaxBanner = false;
    ShowMRec = false;
}

void QorController::OnMaxBannerChange() {
    if (!ShowMaxBanner)
        return;
    ShowMRec = false;
    ShowCombineBanner = false;
}

template <> struct eng::EnumNames<Bgm> {
    static const std::vector<std::pair<Bgm, const char*>>* Names() {
        // Built on the first call and kept, so the returned pointer stays valid afterwards.
        static const std::vector<std::pair<Bgm, const char*>> names = {
            {Bgm::NONE, "NONE"}, {Bgm::SAME, "SAME"}, {Bgm::PLAY, "PLAY"}, {Bgm::CUSTOM, "CUSTOM"}};
        return &names;
    }
};

namespace {
const bool registered = eng::RegisterComponent<QorController>("QorController")
                            .Field("BgmType", &QorController::BgmType)
                            .Field("BgmName", &QorController::BgmName)
                            .Field("IsCache", &QorController::IsCache)
                            .Field("playSoundOnEnable", &QorController::playSoundOnEnable)
                            .Field("onEnableSound", &QorController::onEnableSound)
                            .Field("ShowMRec", &QorController::ShowMRec)
                            .Field("ShowCombineBanner", &QorController::ShowCombineBanner)
                            .Field("ShowMaxBanner", &QorController::ShowMaxBanner)
                            .Done();
// Close buttons and back arrows in scene files bind to the controller's back operation.
const bool methods =
    eng::UIMethods::Register<QorController>("QorController", "OnKeyBack", &QorController::OnKeyBack);
} // namespace
