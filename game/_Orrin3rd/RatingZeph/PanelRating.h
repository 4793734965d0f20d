#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"

#include <vector>

namespace eng {
class Button;
class GameObject;
} // namespace eng

/// A two-step rating panel: five stars and a rate button (step 1); five stars start the store's review on
/// InAppReview, fewer switch to the feedback step (step 2). Nothing in the game's flow shows it; its
/// operations are there for a template or a later caller. Posts "rating_panel" {"action", ...}.
class PanelRating : public eng::Component {
public:
    bool _isForceRateWhenSelect5Star = true;
    eng::Handle<eng::GameObject> _step1;
    eng::Handle<eng::GameObject> _step2;
    std::vector<eng::Handle<eng::Button>> _btnArray;
    eng::SpritePtr _goldStar;
    eng::SpritePtr _silverStar;
    eng::Handle<eng::Button> _btnRate;
    eng::Handle<eng::Button> _btnLater;
    eng::Handle<eng::Button> _btnNever;
    eng::Handle<eng::Button> _btnNoThanks;
    eng::Handle<eng::Button> _btnGiveFeedback;
    int _rateCount = 0;

    /// Stored flags ("PanelRating_IsCallShowRate", "PanelRating_IsRated").
    static bool IsCallShowRate();
    static void SetIsCallShowRate(bool value);
    static bool IsRated();
    static void SetIsRated(bool value);

    void Awake() override;

    bool ShowIfSatisfiedCondition(int level, bool isShowImmediate);
    bool ShowIfSatisfiedCondition(bool isShowImmediate);
    void Show();
    void Hide();
    void OnChooseStar(int star);
    void RateForUs(int rateCount);

private:
    void StartStarAnimation();
    void StartRate(int rateCount);
    eng::Routine StarAnimation();
    eng::Routine Rate(int rateCount);
    void SetStar(int index, bool lit);
    eng::CoroutineHandle starRoutine;
    eng::CoroutineHandle rateRoutine;
};
