#pragma once

#include "engine/core/Handle.h"
#include "engine/time/Disposable.h"
#include "game/Scripts/Game/LevelReward.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

#include <optional>

namespace eng {
class Image;
class Label;
class SkeletonGraphic;
} // namespace eng

/// The popup of a won level ("PopupWin"): the level's coins, claimed plain (after an interstitial offer) or
/// multiplied (for a rewarded advertisement), and the gift bar every won level fills. When the bar reaches
/// 100 points the gift popup follows as this popup closes; otherwise closing resumes the run in the next
/// level.
class PopupWin : public QorController {
public:
    eng::Handle<eng::Label> txtNoAdsCoin;
    eng::Handle<eng::Label> txtCoin;
    eng::Handle<eng::Label> txtBtnAds;
    eng::Handle<eng::Label> txtProcess;
    eng::Handle<eng::Image> imgProcess;
    eng::Handle<eng::SkeletonGraphic> animStar;

    /// The reward of this opening (none when opened without one).
    std::optional<LevelReward> reward;
    /// This opening completed a gift: the gift popup follows on close.
    bool isCanClaimReward = false;
    /// The re-pause ticker.
    eng::Disposable disposable;

    void OnSet(const std::any& data) override;
    void OnShow() override;
    void OnDisable() override;
    void OnKeyBack() override;

    /// Fills the labels and books the gift points of this level.
    void InitUI();
    /// The multiplier of the rewarded claim (the level run's coinMultiply, 3 by default).
    int GetMultiplier() const;
    /// The multiplied claim (rewarded advertisement).
    void OnBtnAdsClicked();
    /// The plain claim (interstitial offer).
    void OnBtnNoClicked();

    /// "{0}%" of the progress in its general form (40 -> "40", 12.5 -> "12.5"), clamped to 0..100.
    static std::string FormatProgress(float percent);
    /// "0.0" followed by "%", clamped to 0..100: the label while the bar animates.
    static std::string FormatAnimatedProgress(float percent);

private:
    PopupKit::AdOffer offer;
    /// The run's gift list is exhausted: a completed bar has no balloon to reveal.
    bool GiftAvailable() const;
};
