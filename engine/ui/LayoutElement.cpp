#include "engine/ui/LayoutElement.h"

#include "engine/core/ComponentRegistry.h"

namespace eng {

namespace {
const bool registered = RegisterComponent<LayoutElement>("LayoutElement")
                            .Field("ignoreLayout", &LayoutElement::ignoreLayout)
                            .Field("preferredWidth", &LayoutElement::preferredWidth)
                            .Field("preferredHeight", &LayoutElement::preferredHeight)
                            .Done();
} // namespace

} // namespace eng
