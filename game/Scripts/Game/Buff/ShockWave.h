#pragma once

#include "game/Scripts/Game/Buff/Buff.h"

/// The bomb pickup: clears the obstacles on screen.
class ShockWave : public Buff {
public:
    /// Kept for the template; the sweep removes what it reaches whatever the force.
    float force = 100.0f;

    void Active() override;
};
