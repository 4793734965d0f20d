#pragma once

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/_Popups/PopupKit.h"

namespace eng {
class GameObject;
class Label;
} // namespace eng

/// The revive offer ("PopupRevive"), opened the first time the balloon bursts in a run: a countdown of
/// about five seconds of real time in which a rewarded advertisement revives the balloon; when it runs out,
/// or the player declines, the run is lost and the lose popup follows. The countdown holds while an
/// advertisement asked for here covers the popup.
class PopupRevive : public QorController {
public:
    /// The remaining whole seconds; its parent is the countdown group shown and hidden as a whole.
    eng::Handle<eng::Label> txtCountdown;
    /// The burst effect shown when the countdown ends (carries a UI particle player).
    eng::Handle<eng::GameObject> vfx;
    eng::Handle<eng::GameObject> btnRevive;
    eng::Handle<eng::GameObject> btnNo;

    /// Seconds of real time the offer lasts.
    static constexpr float kCountdownSeconds = 5.25f;
    /// Seconds of real time between the end of the countdown and the lose popup.
    static constexpr float kBreakSeconds = 1.5f;

    void OnEnable() override;
    void OnDisable() override;
    void OnKeyBack() override;

    eng::Routine IECountdown();
    void OnBtnReviveClicked();
    void OnBtnNoClicked();

    /// The countdown label for `t` seconds left: the nearest whole number (a half to the even one), never
    /// below 0 and never "-0".
    static std::string CountdownLabel(float t);

private:
    /// Ends the offer once: the popup closes and the run is lost.
    void Lose(const char* choice);
    PopupKit::AdOffer offer;
    /// The outcome of this opening is decided (revived or lost); later callbacks change nothing.
    bool decided = false;
};
