#pragma once

#include "engine/core/Component.h"

namespace eng {

/// Tells a layout group what size its object wants (negative: no preference), or to leave it alone.
class LayoutElement : public Component {
public:
    LayoutElement() { receivesUpdates = false; }

    bool ignoreLayout = false;
    /// Canvas units; negative for no preference.
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    /// The smallest size it may take (a content size fitter's MinSize mode); negative for none.
    float minWidth = -1.0f;
    float minHeight = -1.0f;
};

} // namespace eng
