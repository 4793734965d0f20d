#pragma once

#include "game/Scripts/UI/QorSingleton.h"

/// The game screen: the level runs behind it; its pause button opens the pause popup.
class ScreenGame : public QorSingleton<ScreenGame> {
public:
    void OnEnable() override;
    /// The pause button: click sound, a light pulse, then the pause popup.
    void OnBtnPauseClicked();
};
