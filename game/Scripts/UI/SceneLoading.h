#pragma once

#include "game/Scripts/UI/QorController.h"

/// The controller of the navigator's loading scene; it keeps the base behaviour.
class SceneLoading : public QorController {};
