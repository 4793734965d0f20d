/*
 * Opens the pause popup over the running level. The handler is bound to the button by name through
 * UIMethods; it gives its sound and vibration first, so the tap is answered even when there is no
 * navigator to open the popup.
 */
#include "game/Scripts/UI/_Screens/ScreenGame.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/PersistentCall.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/PopupNames.h"

void ScreenGame::OnEnable() {
    QorController::OnEnable();
}

void ScreenGame::OnBtnPauseClicked() {
    SoundController::PlaySFX(SFX::SFXBtnClick, 1.0f, false);
    GlobalFunction::Instance()->Vibrator(ImpactFeedbackStyle::Light);
    if (eng::Navigator* navigator = eng::Navigator::Instance())
        navigator->OpenPopup(PopupNames::PAUSE);
}

namespace {
const bool registered = eng::RegisterComponent<ScreenGame>("ScreenGame").Base("QorController").Done();
const bool methods =
    eng::UIMethods::Register<ScreenGame>("ScreenGame", "OnBtnPauseClicked", &ScreenGame::OnBtnPauseClicked);
} // namespace
