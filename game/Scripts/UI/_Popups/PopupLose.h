#pragma once

#include "engine/time/Disposable.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

/// The lost run ("PopupLose"): retry the level the balloon burst in, or go home, each after an
/// interstitial offer. It keeps the run paused and the music ducked while it is open.
class PopupLose : public QorController {
public:
    eng::Disposable disposable;

    void OnEnable() override;
    void OnDisable() override;
    void OnKeyBack() override;

    void OnBtnRetryClicked();
    void OnBtnHomeClicked();

private:
    PopupKit::AdOffer offer;
    bool decided = false;
};
