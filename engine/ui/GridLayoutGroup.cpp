/*
 * Measures and places children in a grid of equal cells. Measuring and arranging both take their
 * children from UILayout::LayoutChildren, so they count the same set, and fixed constraints get
 * their shape from GridShape in both. The measuring methods are given no width, so for a flexible
 * grid they choose shapes of their own: a single row as preferred, a single column as minimum.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float AlignShare(int index) {
    // Share of the free space that goes before the block: none for index 0, half for 1, all of it
    // for anything else.
    return index == 0 ? 0.0f : index == 1 ? 0.5f : 1.0f;
}
} // namespace

void GridLayoutGroup::GridShape(int n, float innerW, int& columns, int& rows) const {
    columns = rows = 0;
    if (n <= 0)
        return;
    // At least 1, because it is a divisor below.
    const int count = std::max(1, constraintCount);
    switch (constraint) {
    case Constraint::FixedColumnCount:
        // Fewer children than the count use fewer columns, and rows round up: with a count of 3, 7
        // children take 3 columns and 3 rows, 2 children take 2 columns and 1 row.
        columns = std::min(count, n);
        rows = (n + count - 1) / count;
        return;
    case Constraint::FixedRowCount:
        rows = std::min(count, n);
        columns = (n + count - 1) / count;
        return;
    case Constraint::Flexible:
    default: {
        float step = cellSize.x + spacing.x;
        // A row has one gap fewer than it has cells, so one spacing is added before dividing:
        // cells of 100 with spacing 10 in a width of 320 give floor(330.001 / 110) = 3. The 0.001
        // keeps rounding from losing a column that just fits, and a step of zero or less puts all
        // children in one row.
        int fit = step > 0.0f ? static_cast<int>(std::floor((innerW + spacing.x + 0.001f) / step)) : n;
        columns = std::clamp(fit, 1, n);
        rows = (n + columns - 1) / columns;
        return;
    }
    }
}

float GridLayoutGroup::PreferredSize(const RectTransform& self, int axis) const {
    int n = static_cast<int>(UILayout::LayoutChildren(self).size());
    int columns = 0, rows = 0;
    // A flexible grid prefers one row; a fixed one its own shape.
    if (constraint == Constraint::Flexible) {
        columns = n;
        rows = n > 0 ? 1 : 0;
    } else {
        // Fixed constraints don't read the inner width, so 0 will do.
        GridShape(n, 0.0f, columns, rows);
    }
    if (axis == 0)
        return padding.left + padding.right + columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

float GridLayoutGroup::MinSize(const RectTransform& self, int axis) const {
    int n = static_cast<int>(UILayout::LayoutChildren(self).size());
    int columns = 0, rows = 0;
    if (constraint == Constraint::Flexible) {
        columns = std::min(n, 1);
        rows = n;
    } else {
        GridShape(n, 0.0f, columns, rows);
    }
    if (axis == 0)
        return padding.left + padding.right + columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
    return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::ArrangeChildren(RectTransform& self, const Rect& r) {
    auto kids = UILayout::LayoutChildren(self);
    if (kids.empty())
        return;
    float innerW = r.w - padding.left - padding.right;
    float innerH = r.h - padding.top - padding.bottom;
    int columns = 0, rows = 0;
    GridShape(static_cast<int>(kids.size()), innerW, columns, rows);
    float blockW = columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
    float blockH = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    // A block wider than the inner width makes the free space negative: 320 in 300 starts 10
    // before the padding edge when centred, so it spills equally on both sides.
    float x0 = padding.left + (innerW - blockW) * AlignShare(AnchorColumn(childAlignment));
    float y0 = padding.top + (innerH - blockH) * AlignShare(AnchorRow(childAlignment));
    for (size_t i = 0; i < kids.size(); ++i) {
        int index = static_cast<int>(i);
        // The early return for no children leaves columns at 1 or more, so the division is
        // defined. With 3 columns, index 5 lands in column 2 of row 1.
        int col = index % columns, row = index / columns;
        UILayout::PlaceChild(*kids[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
                             cellSize.x, cellSize.y);
    }
}

template <> struct EnumNames<GridLayoutGroup::Constraint> {
    static const std::vector<std::pair<GridLayoutGroup::Constraint, const char*>>* Names() {
        static const std::vector<std::pair<GridLayoutGroup::Constraint, const char*>> names = {
            {GridLayoutGroup::Constraint::Flexible, "Flexible"},
            {GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
            {GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"}};
        return &names;
    }
};

namespace {
const bool registeredGrid = RegisterComponent<GridLayoutGroup>("GridLayoutGroup")
                                .Field("padding", &GridLayoutGroup::padding)
                                .Field("cellSize", &GridLayoutGroup::cellSize)
                                .Field("spacing", &GridLayoutGroup::spacing)
                                .Field("childAlignment", &GridLayoutGroup::childAlignment)
                                .Field("constraint", &GridLayoutGroup::constraint)
                                .Field("constraintCount", &GridLayoutGroup::constraintCount)
                                .Done();
} // namespace

} // namespace eng
