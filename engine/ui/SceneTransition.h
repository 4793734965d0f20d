#pragma once

#include "engine/core/Component.h"

namespace eng {

/// The show and hide animation of a popup scene, placed on its root. A popup without one uses the
/// navigator's default (a short scale-and-fade on real time).
class SceneTransition : public Component {
public:
    enum class Kind {
        ScaleFade = 0, ///< grows from `fromScale` while fading in; the reverse on hide
        Fade = 1,      ///< fades only
        None = 2,      ///< appears and disappears at once (the step ends at the end of the frame)
    };

    SceneTransition() { receivesUpdates = false; }

    Kind kind = Kind::ScaleFade;
    /// Seconds of real time.
    float showDuration = 0.25f;
    float hideDuration = 0.2f;
    /// Scale at the closed end of the animation.
    float fromScale = 0.85f;
};

} // namespace eng
