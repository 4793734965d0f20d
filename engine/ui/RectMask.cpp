/*
 * Registers the clipping component under the name RectMask, without any fields.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

namespace {
const bool registered = RegisterComponent<RectMask>("RectMask").Done();
} // namespace

} // namespace eng
