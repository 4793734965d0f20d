/*
 * Registers StaticObst under its name, with Obstacle as its base.
 */
#include "game/Scripts/Game/Obstacle/StaticObst.h"

#include "engine/core/ComponentRegistry.h"

static const bool registered = eng::RegisterComponent<StaticObst>("StaticObst").Base("Obstacle").Done();
