#pragma once

#include "engine/ui/HorizontalLayoutGroup.h"

namespace eng {

/// A column, top to bottom (see HorizontalOrVerticalLayoutGroup).
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() { lineAxis = 1; }
};

} // namespace eng
