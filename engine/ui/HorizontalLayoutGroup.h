#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITypes.h"

namespace eng {

/// Places the active children of its object in a line along one axis (a row left to right, or a column top
/// to bottom), each at its preferred size along it (a LayoutElement's, a label's, else its own), `spacing`
/// apart inside `padding`. Children with LayoutElement.ignoreLayout are left alone. Across the line, with
/// `childControl...` and `childForceExpand...` of that axis each child takes the full inner size; otherwise
/// it keeps its size and sits by `childAlignment`. Along the line, with both set for that axis, the children
/// grow to fill the group.
class HorizontalOrVerticalLayoutGroup : public Component, public ILayoutGroupController {
public:
    HorizontalOrVerticalLayoutGroup() { receivesUpdates = false; }

    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void ArrangeChildren(RectTransform& self, const Rect& selfLocalRect) override;
    float PreferredSize(const RectTransform& self, int axis) const override;
    float MinSize(const RectTransform& self, int axis) const override;

protected:
    /// 0: a row (horizontal), 1: a column (vertical).
    int lineAxis = 0;

private:
    float LineSize(const RectTransform& self, int axis, bool minimum) const;
};

/// A row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() { lineAxis = 0; }
};

} // namespace eng
