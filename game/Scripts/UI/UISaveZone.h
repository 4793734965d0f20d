#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"

#include <vector>

namespace eng {
class RectTransform;
}

/// Fits its UI rectangle to the device's safe area, and can stretch chosen children back over the whole
/// screen (backgrounds that should reach under the notch). Setup runs once before the first frame (and
/// whenever it is called); running it again gives the same layout.
class UISaveZone : public eng::Component {
public:
    UISaveZone() { receivesUpdates = false; }

    /// Stretch the children listed in `ignoreObjs` back over the whole screen.
    bool ignoreSaveZone = false;
    std::vector<eng::Handle<eng::RectTransform>> ignoreObjs;

    void Setup();
    void Start() override;

private:
    struct Original {
        eng::Handle<eng::RectTransform> rect;
        eng::Vec2 anchorMin;
        eng::Vec2 anchorMax;
    };
    /// Each child's anchors as the scene made them (relative to the whole screen), so every Setup maps
    /// from the same starting point.
    std::vector<Original> originals;
};
