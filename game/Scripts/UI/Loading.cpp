#include "game/Scripts/UI/Loading.h"
#include "game/_Orrin3rd/NoInternet/PanelNoInternet.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include <cstdio>

namespace {

std::string TopSceneName() {
    eng::Navigator* navigator = eng::Navigator::Instance();
    eng::GameObject* top = navigator ? navigator->TopScene() : nullptr;
    return top ? top->name : std::string();
}

} // namespace

std::string Loading::FormatPercent(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v) * 100.0);
    std::string text = buffer;
    // ".00" writes no digit before the point while the number is below 1.
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return text + "%";
}

void Loading::Hold() {
    if (holding)
        return;
    holding = true;
    eng::Navigator* navigator = eng::Navigator::Instance();
    if (showingCount++ == 0 && navigator) {
        savedBackKey = navigator->backKeyEnabled;
        navigator->backKeyEnabled = false;
    }
}

void Loading::Release() {
    if (!holding)
        return;
    holding = false;
    if (--showingCount == 0)
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->backKeyEnabled = savedBackKey;
}

void Loading::ShowLoading(float time, bool firstTime, std::function<void()> done) {
    loadingTime = time;
    isFirstTime = firstTime;
    onComplete = std::move(done);
    step = 0;
    ended = false;
    Hold();

    AdsManager* ads = AdsManager::Instance();
    if (ads) {
        ads->HideMRec();
        ads->HideAllBanner();
        ads->_isShowLoadingAOA = true;
    }
    topSceneAtStart = TopSceneName();
    if (topSceneAtStart == ScreenNames::GAME) {
        GameController* game = GameController::Instance();
        game->PauseGame(game->pauseWithPopUp);
    }

    isAOAShown = false;
    transform()->SetAsLastSibling();
    // Over every popup, whatever depth the navigator gives them.
    if (auto* canvas = GetComponent<eng::Canvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = kSortingOrder;
    }
    if (eng::Image* fill = imgLoadingFill.Get())
        fill->fillAmount = 0.0f;
    if (eng::Label* label = txtProgress.Get())
        label->SetText("0%");
    RunEvents::Post("loading_started", {{"seconds", loadingTime}, {"firstTime", isFirstTime}});

    eng::Handle<Loading> self(this);
    delay = eng::Timers::Delay(
        kStartDelay,
        [self] {
            Loading* overlay = self.Get();
            if (!overlay)
                return;
            // The tween's first update is at its start, with 0: ".00%".
            overlay->OnProgress(0.0f);
            eng::Tween::Value(0.0f, 1.0f, overlay->loadingTime,
                              [self](float v) {
                                  if (Loading* o = self.Get())
                                      o->OnProgress(v);
                              })
                .SetUpdate(true)
                .SetLink(overlay)
                .OnComplete([self] {
                    if (Loading* o = self.Get())
                        o->OnLoadingEnd();
                });
        },
        true, this);
}

void Loading::OnProgress(float v) {
    if (eng::Image* fill = imgLoadingFill.Get())
        fill->fillAmount = v;
    if (eng::Label* label = txtProgress.Get())
        label->SetText(FormatPercent(v));
    if (v >= static_cast<float>(step) * 0.1f) {
        ++step;
        AdsManager* ads = AdsManager::Instance();
        if (v >= 0.5f && ads && ads->IsAppOpenAdReady() && !isAOAShown) {
            ads->ShowAOA(isFirstTime);
            isAOAShown = true;
        }
    }
}

void Loading::OnLoadingEnd() {
    if (ended)
        return;
    ended = true;
    AdsManager* ads = AdsManager::Instance();
    if (!isAOAShown && ads)
        ads->ShowAOA(isFirstTime);
    if (isFirstTime)
        GlobalFunction::Instance()->CheckInternetConnection();
    // The level behind goes on only when nothing else holds it: no popup paused it before the overlay
    // (pauseWithPopUp), and no popup came up over the game while the overlay showed (the no-internet
    // popup pauses without that flag).
    if (topSceneAtStart == ScreenNames::GAME && !GameController::Instance()->pauseWithPopUp &&
        TopSceneName() == ScreenNames::GAME && !PanelNoInternet::AnyShown())
        GameController::Instance()->ResumeGame();
    if (ads)
        ads->_isShowLoadingAOA = false;
    Release();
    RunEvents::Post("loading_ended", {{"firstTime", isFirstTime}});
    if (onComplete) {
        auto done = std::move(onComplete);
        onComplete = nullptr;
        done();
    }
    const std::string top = TopSceneName();
    if (ads) {
        if (top == PopupNames::RATE) {
            // no banner over the rating popup
        } else if (top == ScreenNames::GAME || top == PopupNames::REVIVE || top == PopupNames::REWARD) {
            ads->ShowOnlyMaxBanner();
        } else {
            ads->ShowCombineBanner(8.0f);
        }
    }
    // Gone at once for the player (no longer drawn or hit); the object itself at the end of the frame, as the
    // tween that called here is still running its callback.
    gameObject()->SetActive(false);
    eng::Destroy(gameObject());
}

void Loading::OnDestroy() {
    // An overlay destroyed before its end (a second one replaced it) gives the back key back.
    Release();
    if (!ended)
        if (AdsManager* ads = AdsManager::Instance(); ads && !IsShowing())
            ads->_isShowLoadingAOA = false;
}

namespace {
const bool registered = eng::RegisterComponent<Loading>("Loading")
                            .Field("txtProgress", &Loading::txtProgress)
                            .Field("imgLoadingFill", &Loading::imgLoadingFill)
                            .Done();
} // namespace
