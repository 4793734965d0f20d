/*
 * Runs toasts, the connectivity watch and the loading overlay on one shared component, next to a
 * few static helpers that need no instance. A toast goes from ShowNotify straight into the Toast
 * coroutine or, while the template is missing, into waitingToasts; RequestToastTemplate then loads
 * the template and feeds the queue back through ShowNotify. The coroutines wait on real time, so
 * they go on while the game is paused. Objects that may vanish during a wait or a load are held by
 * handles and checked again before use.
 */
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/_Orrin3rd/RatingZeph/RateManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/Game/UserInfo.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/time/Timers.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Navigator.h"
#include "game/PluginPackages/AddressableImpl/AddressableConstant.h"
#include "game/PluginPackages/AddressableImpl/AddressableManager.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/PopupNames.h"

#include <algorithm>
#include <vector>

namespace {

const bool registered = eng::RegisterComponent<GlobalFunction>("GlobalFunction")
                            .Field("txtNotiPrefab", &GlobalFunction::txtNotiPrefab)
                            .Field("loadingPrefab", &GlobalFunction::loadingPrefab)
                            .Done();

} // namespace

const TabulaImpl::Level* GlobalFunction::GetNextLevel(const std::string& curLevel, bool isLoop) {
    std::vector<const TabulaImpl::Level*> levels =
        TabulaImpl::DataManager::Instance().GetDatas<TabulaImpl::Level>();
    // Ids compare as text, so the order follows the numbers only while they are padded to equal
    // length: LVL009 comes before LVL010, but LVL10 would come before LVL9. Only this local vector
    // of pointers is sorted, not the table.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto* a, const auto* b) { return a->Id < b->Id; });
    if (levels.empty()) {
        eng::Log::Info("<color=red>Dont have data!!!</color>");
        return nullptr;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i]->Id != curLevel)
            continue;
        // With LVL001 to LVL003, LVL002 gives LVL003, and LVL003 gives LVL001 when looping or
        // itself when not. A caller that does not loop must compare ids to notice the end.
        if (i + 1 < levels.size())
            return levels[i + 1];
        if (isLoop)
            return levels.front();
        eng::Log::Info("<color=red>" + curLevel + " is last Level!!!</color>");
        return levels[i];
    }
    eng::Log::Info("<color=red>Can not find level " + curLevel + "</color>");
    return nullptr;
}

void GlobalFunction::ClearChildren(eng::Transform* parent) {
    if (!parent)
        return;
    // Destruction waits for the end of the frame, so childCount may still include these children
    // right after the call.
    for (int i = parent->childCount() - 1; i >= 0; --i)
        eng::Destroy(parent->GetChild(i)->gameObject());
}

void GlobalFunction::Vibrator(ImpactFeedbackStyle style) {
    if (!UserInfo::Instance().IsVibrateOn())
        return;
    // Heavy (0) pulses for 250 ms, Soft (4) for 50 ms.
    eng::Platform::haptics().Pulse(PulseMilliseconds(style));
}

void GlobalFunction::ShowNotify(const std::string& message) {
    if (!txtNotiPrefab) {
        // Kept in the order asked until the template arrives or the attempts run out.
        waitingToasts.push_back(message);
        RequestToastTemplate();
        return;
    }
    StartCoroutine(Toast(message));
}

void GlobalFunction::RequestToastTemplate() {
    // One load serves every toast waiting for it.
    if (toastTemplateLoading)
        return;
    // Set before the load starts, so a callback that arrives at once still leaves the flag
    // cleared.
    toastTemplateLoading = true;
    const std::string address(AddressableImpl::AddressableConstant::NOTI);
    // The load may finish after this component is gone; the handle then yields null and the
    // callback does nothing.
    eng::Handle<GlobalFunction> self(this);
    AddressableImpl::AddressableManager::LoadAssetAsync<eng::Prefab>(
        address, [self, address](std::shared_ptr<eng::Prefab> prefab) {
            GlobalFunction* global = self.Get();
            if (!global)
                return;
            // Cleared on success and failure alike; otherwise the guard above would turn every
            // retry away.
            global->toastTemplateLoading = false;
            if (prefab) {
                // Must be set before the queue is replayed, or ShowNotify would put each message
                // back into the queue.
                global->txtNotiPrefab = prefab;
                global->toastTemplateFailures = 0;
                // Moved to a local list, so the loop does not walk a member that ShowNotify can
                // append to.
                std::vector<std::string> toasts = std::move(global->waitingToasts);
                global->waitingToasts.clear();
                for (const std::string& message : toasts)
                    global->ShowNotify(message);
                return;
            }
            // A template that does not load is asked for again a few times, a second apart, and then the
            // waiting toasts are dropped: a missing asset must not be requested every frame for ever.
            if (++global->toastTemplateFailures < kToastTemplateAttempts) {
                // The first and second failures (1 and 2, below 3) each schedule another attempt;
                // the third drops the queue and resets the count, so a later toast starts afresh.
                eng::Timers::Delay(
                    kToastTemplateRetrySeconds,
                    [self] {
                        if (GlobalFunction* g = self.Get())
                            g->RequestToastTemplate();
                    },
                    true, global);
                return;
            }
            eng::Log::Error("The toast template \"" + address + "\" could not be loaded after " +
                            std::to_string(kToastTemplateAttempts) + " attempts; " +
                            std::to_string(global->waitingToasts.size()) + " toast(s) not shown");
            global->waitingToasts.clear();
            global->toastTemplateFailures = 0;
        });
}

eng::Transform* GlobalFunction::TopSceneCanvas() {
    eng::Navigator* navigator = eng::Navigator::Instance();
    eng::GameObject* top = navigator ? navigator->TopScene() : nullptr;
    eng::Canvas* canvas = top ? top->GetComponentInChildren<eng::Canvas>() : nullptr;
    return canvas ? canvas->transform() : nullptr;
}

void GlobalFunction::ShowLoadingWithAOA(float loadingTime, bool isFirstTime, eng::Transform* parent,
                                        std::function<void()> onComplete) {
    // Destroyed at once, not at the end of the frame, so two overlays are never up together.
    if (Loading* old = loading.Get())
        eng::DestroyImmediate(old->gameObject());
    loading = nullptr;
    if (!loadingPrefab)
        loadingPrefab = eng::Assets::LoadSync<eng::Prefab>("Loading");
    if (!loadingPrefab) {
        // Without an overlay the caller still goes on.
        eng::Log::Error("GlobalFunction: no loading overlay template (\"Loading\"); the loading step is skipped");
        if (onComplete)
            onComplete();
        return;
    }
    eng::GameObject* made = loadingPrefab->Instantiate(parent);
    // The search includes inactive children, so a template saved with its overlay switched off is
    // still found.
    Loading* overlay = made ? made->GetComponentInChildren<Loading>(true) : nullptr;
    if (!overlay) {
        eng::Log::Error("GlobalFunction: the loading overlay template has no Loading; the loading step is skipped");
        if (made)
            eng::Destroy(made);
        if (onComplete)
            onComplete();
        return;
    }
    // Stored before ShowLoading, so anything that call triggers already finds the current overlay.
    // onComplete is moved away only here, which leaves it usable on the failure paths above.
    loading = overlay;
    overlay->ShowLoading(loadingTime, isFirstTime, std::move(onComplete));
}

// Needs txtNotiPrefab to be set, which ShowNotify checks first. The message is taken by value
// because the coroutine outlives the caller's string.
eng::Routine GlobalFunction::Toast(std::string message) {
    eng::Transform* canvasTransform = TopSceneCanvas();
    if (!canvasTransform) {
        eng::Log::Warning("A toast found no canvas on the top scene to show on: " + message);
        co_return;
    }
    eng::GameObject* made = txtNotiPrefab->Instantiate(canvasTransform);
    if (!made)
        co_return;
    eng::Handle<eng::GameObject> toast(made);
    eng::RectTransform* rect = made->rectTransform();
    eng::Label* label = made->GetComponent<eng::Label>();
    if (label)
        label->SetText(message);
    made->transform()->SetAsLastSibling();
    if (rect) {
        rect->anchoredPosition = {0.0f, 250.0f};
        // The toast runs on real time, so it plays out the same over a paused game.
        eng::Tween::ShakeAnchorPos(rect, 0.5f, 50.0f, 10, 90.0f, false, true, eng::ShakeRandomness::Full)
            .SetUpdate(true);
    }
    co_await eng::WaitForSecondsRealtime{0.5f};
    // rect and label are plain pointers into the toast, which can be destroyed with its canvas
    // during a wait. Check the handle after each wait before touching them.
    if (!toast)
        co_return;
    // Starts at 0.5 s and lasts 1.5 s, so the rise ends at 2 s, together with the fade that starts
    // at 1.5 s.
    if (rect)
        eng::Tween::AnchorPosY(rect, rect->anchoredPosition.y + 150.0f, 1.5f).SetUpdate(true);
    co_await eng::WaitForSecondsRealtime{1.0f};
    if (!toast)
        co_return;
    if (label) {
        // The tween calls these functions on later frames, so they hold a handle instead of the
        // plain label pointer.
        eng::Handle<eng::Label> text(label);
        eng::Tween::Fade(
            label, [text] { return text ? text->GetAlpha() : 0.0f; },
            [text](float a) {
                if (text)
                    text->SetAlpha(a);
            },
            0.0f, 0.5f)
            .SetUpdate(true);
    }
    co_await eng::WaitForSecondsRealtime{0.5f};
    if (eng::GameObject* g = toast.Get())
        eng::Destroy(g);
}

void GlobalFunction::CheckInternetConnection() {
    StartCoroutine(ConnectivityWatch());
}

eng::Routine GlobalFunction::ConnectivityWatch() {
    for (;;) {
        // Looked up afresh each round, so the watch copes with a navigator that appears or goes
        // while it runs.
        if (eng::Navigator* navigator = eng::Navigator::Instance()) {
            if (eng::Platform::internetReachability() != eng::NetworkReachability::NotReachable) {
                // Back online: an open still waiting for its turn has nothing to show any more.
                navigator->CancelWaitingOpens(PopupNames::DISCONNECTED);
                navigator->ClosePopup(PopupNames::DISCONNECTED, false);
            } else if (!navigator->IsOpenOrWaiting(PopupNames::DISCONNECTED)) {
                // The whole stack and the waiting requests count, not only the top: under the revive popup
                // the no-internet popup is still open, and asking again would only pile up requests.
                navigator->OpenPopup(PopupNames::DISCONNECTED);
            }
        }
        // Stands outside the navigator check: without a wait in every round, the endless loop
        // would never give control back.
        co_await eng::WaitForSecondsRealtime{kConnectivityCheckSeconds};
    }
}

void GlobalFunction::ShowRate() {
    UserInfo& user = UserInfo::Instance();
    // A player who gave five stars is not asked again.
    if (Zeph::Rate::RateManager::IsRated())
        return;
    // With a home count of 3 and a rate count of 0 the popup opens and the home count returns to
    // 0, so three more home displays must pass. The rate count is only read here; it has to be
    // raised elsewhere for the offers to stop.
    if (user.GetShowHomeNumber() > 2 && user.GetShowRateCounter() <= 2) {
        user.SetShowHomeNumber(0);
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenPopup(PopupNames::RATE);
    }
}
