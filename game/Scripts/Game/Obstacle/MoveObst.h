#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"
#include "game/Scripts/Game/Obstacle/Obstacle.h"

/// Waits until the balloon comes within its band, then moves along its tween for good: walls that slide
/// open (one pass) and sweepers (endless yoyo). With `canStop` a collision stops it where it is.
class MoveObst : public Obstacle {
public:
    /// End point of one pass, relative to the local position at activation, world units.
    eng::Vec2 moveTarget{};
    /// Seconds of one pass.
    float moveTime = 0.0f;
    /// A collision stops the move.
    bool canStop = false;
    /// Passes: -1 (or less) for ever, 0 and 1 for one pass, n for n passes.
    int loop = 0;
    eng::Ease ease = eng::Ease::Linear;
    eng::LoopType loopType = eng::LoopType::Yoyo;
    eng::Vec2 activeRange{-5.0f, 10.0f};
    /// Latched once the move has started.
    bool isActive = false;

    void Setup() override;
    void OnCollide() override;
    void CheckToActive() override;
    void ManualUpdate() override;
    /// Starts the move from where the obstacle stands now, on game time.
    void Active();
};
