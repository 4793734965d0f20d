#pragma once

#include "game/Scripts/Game/Buff/Buff.h"

/// A booster kind that is declared and does nothing when collected.
class Freeze : public Buff {
public:
    void Active() override {}
};
