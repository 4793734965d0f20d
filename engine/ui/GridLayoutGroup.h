#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UITypes.h"

namespace eng {

/// Places the active children of its object in a grid of equal cells (`cellSize`, `spacing` between them)
/// inside `padding`, filling rows left to right from the top. `constraint` fixes the number of columns
/// (FixedColumnCount) or rows (FixedRowCount) to `constraintCount`; Flexible fits as many columns as the
/// width takes. The block of cells sits in the group by `childAlignment` (the 5 by 4 level buttons of a page).
class GridLayoutGroup : public Component, public ILayoutGroupController {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() { receivesUpdates = false; }

    RectOffset padding;
    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{0.0f, 0.0f};
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Columns and rows the children take in a group of the given inner width.
    void GridShape(int children, float innerWidth, int& columns, int& rows) const;

    void ArrangeChildren(RectTransform& self, const Rect& selfLocalRect) override;
    float PreferredSize(const RectTransform& self, int axis) const override;
    float MinSize(const RectTransform& self, int axis) const override;
};

} // namespace eng
