#pragma once

#include "engine/core/Component.h"

namespace eng {
class Painter;
}

/// Draws what the stand-in advertisement networks have on screen, over everything else: the full-screen
/// panel with its countdown and close button, the fallback panel, the banner strip, the taller collapsible
/// strip, the 300 x 250 medium rectangle, native cards and the consent and privacy-options dialogs. A press
/// on a close button or a dialog button does what the player's press does.
///
/// While something covers the game (CoversGame) the overlay takes every touch (eng::Input::SetTouchCapture):
/// nothing under it moves or is pressed, and only its own close and dialog buttons act.
class AdsOverlay : public eng::Component {
public:
    AdsOverlay();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Rectangles in painter pixels (origin top-left) for a target of `w` x `h` pixels (tests, hit tests).
    struct Layout {
        float x, y, w, h;
        bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    static Layout CloseButton(int w, int h);
    static Layout DialogButton(int w, int h);
    static void Draw(eng::Painter& painter);
    /// A full-screen advertisement, the fallback panel or a consent or privacy dialog is up.
    static bool CoversGame();

private:
    int overlay = 0;
};
