/*
 * Takes the gift popup through three layouts: the closed chest, the revealed balloon, and a short
 * wait after the balloon is put to use. OnEnable fixes `reward` for the whole opening; a finished
 * rewarded advertisement starts the reveal, adds the balloon to the profile and swaps it into the
 * play area through LoadPreview. Closing runs OnDisable, which stops the re-pause, gives back the
 * run and the music and puts the profile's current balloon back in play. So "use" needs just
 * SetCurBall before the close, and "keep" needs no undo.
 */
#include "game/Scripts/UI/_Popups/PopupReward.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SkeletonGraphic.h"
#include "game/PluginPackages/AddressableImpl/AddressableManager.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"

#include <cmath>

namespace {

template <class T> void Show(const eng::Handle<T>& handle, bool shown) {
    if (T* c = handle.Get())
        c->gameObject()->SetActive(shown);
}

void ShowObject(const eng::Handle<eng::GameObject>& handle, bool shown) {
    if (eng::GameObject* go = handle.Get())
        go->SetActive(shown);
}

eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->gameObject()->rectTransform() : nullptr;
}

void SetAnchoredY(eng::RectTransform* rt, float y) {
    if (rt)
        rt->anchoredPosition = {rt->anchoredPosition.x, y};
}

// Rounds down, so 1.98 reads 1 and 0.4 reads 0. A value just below zero would read -1, which is
// why the countdown clamps first.
std::string WholeSecondsBelow(float t) {
    return std::to_string(static_cast<long long>(std::floor(t)));
}

} // namespace

void PopupReward::OnEnable() {
    QorController::OnEnable();
    offer.Reset();
    // Read once per opening: the reveal, the profile entry and "use" must all mean the same
    // balloon, even if the profile's next gift changes once this one is added.
    reward = UserInfo::Instance().GetLevelReward();
    ActiveAdsLayout();
    ShowObject(container, true);
    ShowObject(wait, false);
    PopupKit::StartRePause(disposable, this);
}

void PopupReward::ActiveAdsLayout() {
    if (eng::SkeletonGraphic* chest = gift.Get()) {
        chest->gameObject()->SetActive(true);
        // Ends a slide left from an earlier reveal, found through the transform given as its
        // target. Otherwise it could go on moving the chest away from the position set below.
        eng::Tween::Kill(chest->gameObject()->transform());
        SetAnchoredY(RectOf(chest), -125.0f);
        chest->gameObject()->transform()->SetLocalScale({1.0f, 1.0f});
    }
    Show(imgGift, false);
    if (eng::RectTransform* effect = vfx.Get()) {
        effect->gameObject()->SetActive(true);
        SetAnchoredY(effect, 65.0f);
    }
    if (eng::Image* title = imgTitle.Get()) {
        title->sprite = spriteReward;
        title->SetNativeSize();
    }
    Show(btnOpen, true);
    Show(btnSkip, true);
    Show(btnContinue, false);
    Show(btnUse, false);
    if (eng::SkeletonGraphic* chest = gift.Get())
        chest->animationState.SetAnimation(0, "Idle", true);
}

void PopupReward::OnBtnOpenClicked() {
    if (offer.Busy())
        return;
    // Checked before the advertisement is asked for, so the player does not watch one for nothing.
    if (!reward) {
        eng::Log::Info("PopupReward: no gift balloon to reveal; open does nothing");
        return;
    }
    PopupKit::ClickFeedback();
    eng::Handle<PopupReward> self(this);
    offer.Rewarded("BtnOpen_PopupReward", [self] {
        PopupReward* popup = self.Get();
        // The popup may have closed or gone while the advertisement ran; then nothing is revealed
        // and nothing is added.
        if (!popup || !popup->gameObject()->activeInHierarchy() || !popup->reward)
            return;
        PopupKit::PostChoice(PopupNames::REWARD, "open", {{"ball", popup->reward->Id}});
        popup->ActiveGiftLayout();
        UserInfo::Instance().AddBall(popup->reward->Id);
    });
    // Sent on the tap and not from the callback, so it also counts taps whose advertisement is not
    // watched to the end.
    AnalyticsManager::SendDirect("Click_use_chest");
}

void PopupReward::ActiveGiftLayout() {
    if (eng::RawImage* picture = imgGift.Get()) {
        // Made active at zero size: it stays invisible until the coroutine scales it up after the
        // chest has opened.
        picture->gameObject()->transform()->SetLocalScale({0.0f, 0.0f});
        picture->gameObject()->SetActive(true);
    }
    if (eng::RectTransform* effect = vfx.Get())
        effect->gameObject()->SetActive(false);
    if (eng::Image* title = imgTitle.Get()) {
        title->sprite = spriteUnlocked;
        title->SetNativeSize();
    }
    Show(btnOpen, false);
    Show(btnSkip, false);
    StartCoroutine(IEActiveGiftLayout());
    LoadGift();
}

// Plays the reveal in real time: 1 second for the chest to drop to -550, the length of "Open",
// then 1 second for the picture to rise and grow. With an "Open" of 0.8 seconds the buttons appear
// after about 2.8 seconds. Without a chest the middle wait is zero and the rest still runs.
eng::Routine PopupReward::IEActiveGiftLayout() {
    eng::SkeletonGraphic* chest = gift.Get();
    if (eng::Camera* cam = rewardCamera.Get()) {
        cam->clearFlags = eng::CameraClearFlags::SolidColor;
        // The camera moves in y to the balloon and keeps its own x; with no balloon in play it
        // stays where it is.
        const float y = GameController::Instance()->balloon ? GameController::Instance()->balloon->transform()->position().y
                                                            : cam->transform()->position().y;
        cam->transform()->SetPosition({cam->transform()->position().x, y});
    }
    if (chest) {
        eng::Tween::AnchorPosY(RectOf(chest), -550.0f, 1.0f).SetUpdate(true).SetTarget(chest->gameObject()->transform());
        eng::Tween::Scale(chest->gameObject()->transform(), 1.0f, 1.0f).SetUpdate(true);
    }
    co_await eng::WaitForSecondsRealtime{1.0f};

    const float openLength = chest ? chest->AnimationDuration("Open") : 0.0f;
    if (chest)
        chest->animationState.SetAnimation(0, "Open", false);
    co_await eng::WaitForSecondsRealtime{openLength};

    SoundController::PlaySFX(SFX::SFXShowReward, 1.0f, false);
    if (eng::RawImage* picture = imgGift.Get()) {
        eng::RectTransform* rt = RectOf(picture);
        // The picture starts where the chest came to rest, so it seems to come out of it, and
        // rises to 0.
        if (eng::RectTransform* chestRect = RectOf(chest))
            rt->anchoredPosition = chestRect->anchoredPosition;
        eng::Tween::AnchorPosY(rt, 0.0f, 1.0f).SetUpdate(true);
        eng::Tween::Scale(picture->gameObject()->transform(), 1.0f, 1.0f).SetUpdate(true);
    }
    // Moved while still hidden; the effect is switched on again below, when the picture has
    // arrived.
    SetAnchoredY(vfx.Get(), 235.0f);
    co_await eng::WaitForSecondsRealtime{1.0f};

    if (chest)
        chest->gameObject()->SetActive(false);
    if (eng::RectTransform* effect = vfx.Get())
        effect->gameObject()->SetActive(true);
    Show(btnContinue, true);
    Show(btnUse, true);
}

void PopupReward::LoadGift() {
    LoadPreview(reward);
}

void PopupReward::OnBtnSkipClicked() {
    if (offer.Busy())
        return;
    PopupKit::LeaveFeedback();
    offer.Interstitial("BtnSkip_PopupReward", [] {
        PopupKit::PostChoice(PopupNames::REWARD, "skip");
        PopupKit::CloseOwn(PopupNames::REWARD);
    });
    AnalyticsManager::SendDirect("Click_after_chest");
}

void PopupReward::OnBtnContinueClicked() {
    if (offer.Busy())
        return;
    PopupKit::ClickFeedback();
    offer.Interstitial("BtnSkip_PopupReward", [] {
        PopupKit::PostChoice(PopupNames::REWARD, "keep");
        PopupKit::CloseOwn(PopupNames::REWARD);
    });
}

void PopupReward::OnBtnUseClicked() {
    if (offer.Busy() || !reward)
        return;
    PopupKit::ClickFeedback();
    // Set before the close, because OnDisable reads the current balloon to decide which one stays
    // in play.
    UserInfo::Instance().SetCurBall(reward->Id);
    PopupKit::PostChoice(PopupNames::REWARD, "use", {{"ball", reward->Id}});
    ShowObject(container, false);
    ShowObject(wait, true);
    StartCoroutine(DelayWait(delayTime, timeTxt, [] { PopupKit::CloseOwn(PopupNames::REWARD); }));
}

// With the default 2 seconds the label reads 2 until the next frame, then 1, then 0 for the last
// second. The label is looked up again each frame, so the count still finishes and runs
// `actionComplete` if the label goes away.
eng::Routine PopupReward::DelayWait(float time, eng::Handle<eng::Label> label,
                                    std::function<void()> actionComplete) {
    float t = time;
    if (eng::Label* l = label.Get())
        l->text = WholeSecondsBelow(t);
    while (t > 0.0f) {
        co_await eng::NextFrame{};
        t -= eng::Time::unscaledDeltaTime();
        if (eng::Label* l = label.Get())
            l->text = WholeSecondsBelow(std::max(t, 0.0f));
    }
    if (eng::Label* l = label.Get())
        l->text = "0";
    if (actionComplete)
        actionComplete();
}

void PopupReward::OnKeyBack() {
    if (offer.Busy())
        return;
    PopupKit::PostChoice(PopupNames::REWARD, "back");
    QorController::OnKeyBack();
}

void PopupReward::OnDisable() {
    QorController::OnDisable();
    // Stopped before the resume, or the repeated pause could catch the run again.
    PopupKit::StopRePause(disposable);
    PopupKit::ResumeUnlessHeld(PopupNames::REWARD);
    // After "use" the current balloon is the gift already in play; after "keep" or back this swaps
    // the earlier balloon in again.
    LoadPreview(nullptr);
    SoundController::DuckMusic(false);
}

// Works in two steps: the old balloon goes at once, the new one arrives when its template has
// loaded. In between `balloon` is null, so code that reads it must allow for that. Place, parent
// and controller are captured beforehand, the objects by handle, since they may be gone when the
// load ends.
void PopupReward::LoadPreview(const TabulaImpl::Ball* row) {
    if (!GameController::HasInstance())
        return;
    GameController* game = GameController::Instance();
    if (!row)
        row = UserInfo::Instance().GetCurBall();
    if (!row) {
        eng::Log::Info("<color=red>Ball data is null!</color>");
        return;
    }
    BallController* old = game->balloon.Get();
    // Rows are compared by address, not by Id.
    if (old && old->data == row)
        return; // that balloon is already in play
    eng::Transform* parent = old ? old->transform()->parent() : game->GetGameContainer();
    const eng::Vec2 spot = old ? old->transform()->position() : eng::Vec2{};
    const bool hadBalloon = old != nullptr;
    // The shield visual hangs from the balloon: keep it while the balloon is swapped.
    eng::GameObject* shield = game->shieldVFX.Get();
    if (shield && old && shield->transform()->parent() == old->transform())
        shield->transform()->SetParent(parent, true);
    if (old)
        eng::Destroy(old->gameObject());
    game->balloon = nullptr;

    eng::Handle<GameController> owner(game);
    eng::Handle<eng::Transform> parentHandle(parent);
    AddressableImpl::AddressableManager::LoadAssetAsync<eng::Prefab>(
        row->PrefabAddress, [owner, parentHandle, spot, hadBalloon, row](std::shared_ptr<eng::Prefab> prefab) {
            GameController* controller = owner.Get();
            if (!controller || !prefab)
                return;
            eng::Transform* under = parentHandle.Get() ? parentHandle.Get() : controller->GetGameContainer();
            eng::GameObject* go = prefab->Instantiate(under);
            BallController* ball = go ? go->GetComponentInChildren<BallController>(true) : nullptr;
            if (!ball) {
                eng::Log::Error("PopupReward: balloon template '" + row->PrefabAddress +
                                "' has no BallController; the play area keeps no balloon");
                if (go)
                    eng::Destroy(go);
                return;
            }
            if (BallController* other = controller->balloon.Get())
                eng::Destroy(other->gameObject()); // a later swap arrived first: keep one balloon
            // Without an old balloon there is no spot to take over, and the new one keeps the
            // position it was instantiated with.
            if (hadBalloon)
                ball->transform()->SetPosition(spot);
            // Setup runs before the balloon is stored in the controller, so others do not find one
            // there without its row.
            ball->Setup(row);
            controller->balloon = ball;
            if (eng::GameObject* shieldVisual = controller->shieldVFX.Get()) {
                shieldVisual->transform()->SetParent(ball->transform(), false);
                shieldVisual->transform()->SetLocalPosition({0.0f, 0.0f});
            }
            // The shield was switched on for the old balloon, so with that booster active it is
            // switched on again for the new one.
            if (controller->booster == Booster::Shield)
                ball->ShieldActive();
        });
}

namespace {
const bool registered = eng::RegisterComponent<PopupReward>("PopupReward")
                            .Base("QorController")
                            .Field("container", &PopupReward::container)
                            .Field("wait", &PopupReward::wait)
                            .Field("timeTxt", &PopupReward::timeTxt)
                            .Field("delayTime", &PopupReward::delayTime)
                            .Field("spriteReward", &PopupReward::spriteReward)
                            .Field("spriteUnlocked", &PopupReward::spriteUnlocked)
                            .Field("imgTitle", &PopupReward::imgTitle)
                            .Field("imgGift", &PopupReward::imgGift)
                            .Field("vfx", &PopupReward::vfx)
                            .Field("btnOpen", &PopupReward::btnOpen)
                            .Field("btnSkip", &PopupReward::btnSkip)
                            .Field("btnContinue", &PopupReward::btnContinue)
                            .Field("btnUse", &PopupReward::btnUse)
                            .Field("gift", &PopupReward::gift)
                            .Field("rewardCamera", &PopupReward::rewardCamera)
                            .Done();
const bool methods =
    eng::UIMethods::Register<PopupReward>("PopupReward", "OnBtnOpenClicked", &PopupReward::OnBtnOpenClicked) &&
    eng::UIMethods::Register<PopupReward>("PopupReward", "OnBtnSkipClicked", &PopupReward::OnBtnSkipClicked) &&
    eng::UIMethods::Register<PopupReward>("PopupReward", "OnBtnContinueClicked",
                                          &PopupReward::OnBtnContinueClicked) &&
    eng::UIMethods::Register<PopupReward>("PopupReward", "OnBtnUseClicked", &PopupReward::OnBtnUseClicked);
} // namespace
