#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITypes.h"

namespace eng {

/// Places the active children of its object in a row, left to right, each at its preferred width (a
/// LayoutElement's, else its own), `spacing` apart inside `padding`. Children with LayoutElement.ignoreLayout
/// are left alone. With `childControlHeight` and `childForceExpandHeight` each child takes the full inner
/// height; otherwise it keeps its height and sits by `childAlignment`.
class HorizontalLayoutGroup : public Component, public ILayoutGroupController {
public:
    HorizontalLayoutGroup() { receivesUpdates = false; }

    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void ArrangeChildren(RectTransform& self, const Rect& selfLocalRect) override;
    float PreferredSize(const RectTransform& self, int axis) const override;

private:
    std::vector<RectTransform*> LayoutChildren(const RectTransform& self) const;
};

} // namespace eng
