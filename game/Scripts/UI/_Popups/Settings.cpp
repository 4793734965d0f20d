/*
 * Keeps the sound, music and vibration switches in step with the stored settings. Setup copies the
 * settings into the toggles, and a later tap travels the other way: the handler bound by name
 * gives click feedback, redraws the backdrop, writes the new state to SoundController or UserInfo
 * and posts a setting_changed event. The handlers read the toggle's state, so they rely on it
 * having flipped before they run.
 */
#include "game/Scripts/UI/_Popups/Settings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/Toggle.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

namespace {
void Report(const char* setting, bool on) {
    RunEvents::Post("setting_changed", {{"setting", setting}, {"on", on}});
}
} // namespace

void Settings::Setup() {
    // Without notifying: setting up the switches is not the player switching them.
    if (eng::Toggle* t = toggleMusic.Get())
        t->SetIsOnWithoutNotify(SoundController::IsMusicOn());
    if (eng::Toggle* t = toggleSound.Get())
        t->SetIsOnWithoutNotify(SoundController::IsSoundOn());
    if (eng::Toggle* t = toggleVibrate.Get())
        t->SetIsOnWithoutNotify(UserInfo::Instance().IsVibrateOn());
    // The silent writes above do not run the handlers, so the backdrops are brought in line by
    // hand here.
    OnToggleClicked(toggleMusic.Get());
    OnToggleClicked(toggleSound.Get());
    OnToggleClicked(toggleVibrate.Get());
}

void Settings::OnToggleClicked(eng::Toggle* toggle) {
    if (!toggle)
        return;
    // The backdrop is found by walking from the check graphic to its parent and taking the Image
    // there. If a link of that chain is missing, the toggle is left as it is.
    eng::Graphic* check = toggle->graphic.Get();
    eng::Transform* parent = check ? check->transform()->parent() : nullptr;
    eng::Image* backdrop = parent ? parent->gameObject()->GetComponent<eng::Image>() : nullptr;
    if (backdrop)
        backdrop->SetEnabled(!toggle->isOn());
}

void Settings::OnToggleSound() {
    PopupKit::ClickFeedback();
    OnToggleClicked(toggleSound.Get());
    // Without a toggle the current setting is written back, so a call can never flip it by
    // accident. The music and vibration handlers follow the same rule.
    const bool on = toggleSound ? toggleSound->isOn() : SoundController::IsSoundOn();
    SoundController::TurnOnSound(on);
    Report("sound", on);
}

void Settings::OnToggleMusic() {
    PopupKit::ClickFeedback();
    OnToggleClicked(toggleMusic.Get());
    const bool on = toggleMusic ? toggleMusic->isOn() : SoundController::IsMusicOn();
    SoundController::TurnOnMusic(on);
    Report("music", on);
}

void Settings::OnToggleVibrate() {
    PopupKit::ClickFeedback();
    OnToggleClicked(toggleVibrate.Get());
    const bool on = toggleVibrate ? toggleVibrate->isOn() : UserInfo::Instance().IsVibrateOn();
    UserInfo::Instance().TurnOnVibrate(on);
    Report("vibration", on);
}

namespace {
// Both constants exist for the side effects of their initialisers, which register the component
// and its handlers during static initialisation.
const bool registered = eng::RegisterComponent<Settings>("Settings")
                            .Field("toggleMusic", &Settings::toggleMusic)
                            .Field("toggleSound", &Settings::toggleSound)
                            .Field("toggleVibrate", &Settings::toggleVibrate)
                            .Done();
const bool methods = eng::UIMethods::Register<Settings>("Settings", "OnToggleSound", &Settings::OnToggleSound) &&
                     eng::UIMethods::Register<Settings>("Settings", "OnToggleMusic", &Settings::OnToggleMusic) &&
                     eng::UIMethods::Register<Settings>("Settings", "OnToggleVibrate", &Settings::OnToggleVibrate);
} // namespace
