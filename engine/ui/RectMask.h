#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"

namespace eng {

/// Clips everything below its object to its rectangle, for drawing and for pointer hits (scroll view
/// viewports, page scrollers).
class RectMask : public Component, public IClipper {
public:
    RectMask() { receivesUpdates = false; }
    bool ClipsChildren() const override { return true; }
};

} // namespace eng
