/*
 * Registers the marker component by name, with no fields to load.
 */
#include "game/Scripts/Game/Obstacle/ObstView.h"

#include "engine/core/ComponentRegistry.h"

static const bool registered = eng::RegisterComponent<ObstView>("ObstView").Done();
