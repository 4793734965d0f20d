#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/tween/Sequence.h"
#include "game/_Orrin3rd/Sdk/PlayReview.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class Button;
class Canvas;
class CanvasGroup;
class GameObject;
} // namespace eng
class PopupRate;

namespace Zeph::Rate {

/// The five-star rating sheet the rate popup makes at each opening: it slides up and fades in; one to four
/// stars turn it into a feedback view, five stars launch the store's review (on the service object's
/// InAppReview, so it outlives the popup) and close the sheet. When the review cannot run, the store's web
/// page of the game opens instead. Posts "rate_sheet" {"action", ...} on the event log.
class RateManager : public eng::Component {
public:
    /// Lit stars, index 0 to 4 for one to five stars.
    std::vector<eng::Handle<eng::GameObject>> starsOn;
    eng::Handle<eng::GameObject> starRow;
    eng::Handle<eng::GameObject> feedbackObj;
    eng::Handle<eng::GameObject> titleObject;
    /// The sliding panel.
    eng::Handle<eng::GameObject> container;
    /// Where the star row goes when the feedback view shows (a sibling of the row).
    eng::Handle<eng::GameObject> topPoint;
    eng::Handle<eng::Canvas> canvas;
    eng::Handle<eng::CanvasGroup> canvasGroup;
    eng::Handle<eng::Button> btnBackdrop;
    eng::Handle<eng::GameObject> objSubmitGray;
    eng::Handle<eng::GameObject> objSubmitGreen;
    float effectTime = 0.2f;
    eng::Sequence sequence1;
    eng::Sequence sequence2;
    bool showFB = false;
    float panelHeight = 852.0f;
    eng::Handle<PopupRate> popupRateController;
    std::shared_ptr<Google::Play::Review::ReviewManager> _reviewManager;
    std::shared_ptr<Google::Play::Review::PlayReviewInfo> _playReviewInfo;

    /// Stored flags ("RateManager_IsCallShowRate", "RateManager_IsRated").
    static bool IsCallShowRate();
    static void SetIsCallShowRate(bool value);
    static bool IsRated();
    static void SetIsRated(bool value);

    void Start() override;
    void OnDestroy() override;

    void ShowPopup();
    void HidePopup();
    void OnStarClick(int value);
    void ShowFeedback();
    void RateAndReview();
    /// Shows the sheet when the remote first level (`level_show_rate`) has been reached, the player has not
    /// rated, and the level is a whole number of intervals past it. An interval below 1 never shows.
    bool ShowPopupWithLevelCondition(int curLevel, int intervalLevelShow);
    /// The level rule on its own.
    static bool LevelConditionHolds(std::int64_t curLevel, std::int64_t rateLevel, std::int64_t intervalLevelShow);

    eng::Routine InitReview(bool force);
    eng::Routine LaunchReview();
    void DirectlyOpen();

private:
    eng::CoroutineHandle initRoutine;
};

} // namespace Zeph::Rate
