#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"

namespace eng {

/// Sizes its own object to what the layout group on it asks for, along the axes set to PreferredSize
/// (a horizontal list of shop items grows as items are added, so the scroll view can reach them all).
class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() { receivesUpdates = false; }

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void FitSize(RectTransform& self) override;
};

} // namespace eng
