#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/time/Disposable.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

#include <functional>

namespace eng {
class Button;
class Camera;
class GameObject;
class Image;
class Label;
class RawImage;
class RectTransform;
class SkeletonGraphic;
} // namespace eng
namespace TabulaImpl {
class Ball;
}

/// The gift chest ("PopupReward"), opened by the win popup when the gift bar is full: watching a rewarded
/// advertisement opens the chest and reveals the gift balloon, which the player then uses at once or keeps
/// for later; skipping forfeits it. It keeps the run paused and gives back the run and the music when it
/// closes.
class PopupReward : public QorController {
public:
    eng::Handle<eng::GameObject> container;
    eng::Handle<eng::GameObject> wait;
    eng::Handle<eng::Label> timeTxt;
    /// Seconds of real time the waiting panel counts down after "use".
    float delayTime = 2.0f;
    eng::SpritePtr spriteReward;
    eng::SpritePtr spriteUnlocked;
    eng::Handle<eng::Image> imgTitle;
    eng::Handle<eng::RawImage> imgGift;
    eng::Handle<eng::RectTransform> vfx;
    eng::Handle<eng::Button> btnOpen;
    eng::Handle<eng::Button> btnSkip;
    eng::Handle<eng::Button> btnContinue;
    eng::Handle<eng::Button> btnUse;
    /// The chest, with the animations "Idle" and "Open".
    eng::Handle<eng::SkeletonGraphic> gift;
    /// Pictures the balloon for imgGift.
    eng::Handle<eng::Camera> rewardCamera;

    /// The gift balloon of this opening (null when the gift list has none).
    const TabulaImpl::Ball* reward = nullptr;
    eng::Disposable disposable;

    void OnEnable() override;
    void OnDisable() override;
    void OnKeyBack() override;

    void ActiveAdsLayout();
    void ActiveGiftLayout();
    eng::Routine IEActiveGiftLayout();
    /// Puts the gift balloon in the play area in place of the current one.
    void LoadGift();
    void OnBtnOpenClicked();
    void OnBtnSkipClicked();
    void OnBtnContinueClicked();
    void OnBtnUseClicked();
    /// Counts `time` seconds of real time down in `label` (the largest whole number not above what is left),
    /// then shows "0" and runs `actionComplete`.
    eng::Routine DelayWait(float time, eng::Handle<eng::Label> label, std::function<void()> actionComplete);

    /// Replaces the balloon in the play area, at its place and under its parent, with one of the row (null:
    /// the current balloon). The shield visual moves over to the new balloon. It becomes the run's balloon
    /// once its template has loaded.
    static void LoadPreview(const TabulaImpl::Ball* row);

private:
    PopupKit::AdOffer offer;
};
