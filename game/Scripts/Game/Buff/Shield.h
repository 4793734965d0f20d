#pragma once

#include "game/Scripts/Game/Buff/Buff.h"

/// The shield pickup: for a few checkpoints the course rushes past and nothing can hurt the balloon.
class Shield : public Buff {
public:
    /// Scroll speed under the shield.
    float buffSpeed = 100.0f;
    /// Checkpoint reaches the shield lasts (one more, depending on where the balloon stands).
    int buffDuration = 3;

    void Active() override;
};
