#pragma once

#include "game/Scripts/Game/Obstacle/Obstacle.h"

/// Never acts: walls, ramps and pillars that ride with their stage.
class StaticObst : public Obstacle {
public:
    void Setup() override {}
    void OnCollide() override {}
    void CheckToActive() override {}
    void ManualUpdate() override {}
};
