/*
 * Registers LayoutElement under its name, with its five settings as named fields, through a
 * constant whose initializer runs at static initialization; the component has no other behaviour
 * of its own here.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

namespace {
const bool registered = RegisterComponent<LayoutElement>("LayoutElement")
                            .Field("ignoreLayout", &LayoutElement::ignoreLayout)
                            .Field("preferredWidth", &LayoutElement::preferredWidth)
                            .Field("preferredHeight", &LayoutElement::preferredHeight)
                            .Field("minWidth", &LayoutElement::minWidth)
                            .Field("minHeight", &LayoutElement::minHeight)
                            .Done();
} // namespace

} // namespace eng
