#pragma once

#include "game/Scripts/UI/QorController.h"

/// A plain home screen ("ScreenHome") with one Play button, standing in until the real home screen with
/// its level pages and shop is in: showing it clears the last run, resumes the game and plays the home
/// music; Play starts the highest level reached, after an interstitial offer.
class ScreenHomeStandIn : public QorController {
public:
    void OnShow() override;
    void OnBtnPlayClicked();
};
