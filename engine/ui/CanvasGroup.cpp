/*
 * Registers CanvasGroup and its four fields by name with the component registry during static
 * initialization; the constant exists to run that registration, and nothing here reads it.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

namespace {
const bool registered = RegisterComponent<CanvasGroup>("CanvasGroup")
                            .Field("alpha", &CanvasGroup::alpha)
                            .Field("interactable", &CanvasGroup::interactable)
                            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
                            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
                            .Done();
} // namespace

} // namespace eng
