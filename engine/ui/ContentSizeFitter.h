#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"

namespace eng {

/// Sizes its own object, along each axis not left Unconstrained, to what the layout components on it ask
/// for: their preferred size (PreferredSize) or their minimum (MinSize). A layout group asks for its
/// children (a horizontal list of shop items grows as items are added, so the scroll view can reach them
/// all), a label for its text (a price pill grows with the price).
class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() { receivesUpdates = false; }

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void FitSize(RectTransform& self) override;
};

} // namespace eng
