#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"
#include "engine/tween/TweenOptions.h"

/// The first-run hint: a hand that moves over the play area while the run waits for a touch.
class Tuts : public eng::Component {
public:
    Tuts() { receivesUpdates = false; }

    /// The hand picture that moves.
    eng::Handle<eng::Transform> hand;

    /// Puts the hand at startPos, then moves it to endPos in 1 s, for ever, linear, on real time (it
    /// moves while the run is paused).
    void ShowTutorial(eng::Vec2 startPos, eng::Vec2 endPos, eng::LoopType loopType);
};
