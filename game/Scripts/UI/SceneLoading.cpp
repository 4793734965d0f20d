/*
 * Registers SceneLoading in the component registry by name, with QorController as its base.
 */
#include "game/Scripts/UI/SceneLoading.h"

#include "engine/core/ComponentRegistry.h"

namespace {
const bool registered = eng::RegisterComponent<SceneLoading>("SceneLoading").Base("QorController").Done();
} // namespace
