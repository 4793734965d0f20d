/*
 * Measures and places the children of a row or a column with one implementation: lineAxis picks
 * the axis of the line, and arrays indexed by axis (0 for x, 1 for y) keep the code free of
 * separate cases. PreferredSize and MinSize both go through LineSize. ArrangeChildren adds up the
 * preferred sizes itself and hands each child its rectangle through UILayout::PlaceChild. The
 * constants at the end register the padding struct, the shared base and the two concrete groups.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

namespace eng {

namespace {
// Share of the free space that goes in front of a child: none for index 0, half for 1, all of it
// for other values. With 40 units free, index 1 leaves 20 in front.
float AlignShare(int index) {
    return index == 0 ? 0.0f : index == 1 ? 0.5f : 1.0f;
}
} // namespace

// Along the line the sizes add up, with spacing between neighbours; across it the largest child
// counts. A row of widths 50 and 70 with spacing 10 and padding 5 on both sides measures 140.
// Without children only the padding is left.
float HorizontalOrVerticalLayoutGroup::LineSize(const RectTransform& self, int axis, bool minimum) const {
    auto kids = UILayout::LayoutChildren(self);
    auto size = [minimum](const RectTransform& k, int a) {
        return minimum ? UILayout::MinSizeOf(k, a) : UILayout::PreferredSizeOf(k, a);
    };
    float total = 0.0f;
    if (axis == lineAxis) {
        for (size_t i = 0; i < kids.size(); ++i)
            total += size(*kids[i], axis) + (i ? spacing : 0.0f);
    } else {
        for (RectTransform* k : kids)
            total = std::max(total, size(*k, axis));
    }
    return total + (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
}

float HorizontalOrVerticalLayoutGroup::PreferredSize(const RectTransform& self, int axis) const {
    return LineSize(self, axis, false);
}

float HorizontalOrVerticalLayoutGroup::MinSize(const RectTransform& self, int axis) const {
    return LineSize(self, axis, true);
}

void HorizontalOrVerticalLayoutGroup::ArrangeChildren(RectTransform& self, const Rect& r) {
    auto kids = UILayout::LayoutChildren(self);
    // The count is a divisor below, and kids.size() - 1 is unsigned, so an empty list would wrap
    // to a huge spacing.
    if (kids.empty())
        return;
    const int along = lineAxis, across = 1 - lineAxis;
    // Inner sizes and leading padding per axis (x from the left, y from the top).
    const float inner[2] = {r.w - padding.left - padding.right, r.h - padding.top - padding.bottom};
    const float lead[2] = {padding.left, padding.top};
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const float share[2] = {AlignShare(AnchorColumn(childAlignment)), AlignShare(AnchorRow(childAlignment))};
    std::vector<float> lengths;
    float total = 0.0f;
    for (RectTransform* k : kids) {
        lengths.push_back(UILayout::PreferredSizeOf(*k, along));
        total += lengths.back();
    }
    total += spacing * static_cast<float>(kids.size() - 1);
    // The shortage is split equally, not in proportion: sizes 50 and 100 in an inner 300 without
    // spacing get 75 more each, so 125 and 175. Children that are too long together are not
    // shrunk.
    if (control[along] && expand[along] && total < inner[along]) {
        float extra = (inner[along] - total) / static_cast<float>(kids.size());
        for (float& l : lengths)
            l += extra;
        total = inner[along];
    }
    // A line that is too long starts at the leading padding and runs over the far end only,
    // whatever the alignment.
    float pos = total > inner[along] ? lead[along] : lead[along] + (inner[along] - total) * share[along];
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i];
        float size[2];
        float at[2];
        size[along] = lengths[i];
        size[across] = (control[across] && expand[across]) ? inner[across] : UILayout::PreferredSizeOf(*k, across);
        at[along] = pos;
        // The free space is negative for a child larger than the inner size: 120 in 100, centred,
        // starts 10 before the padding and sticks out equally on both sides.
        at[across] = lead[across] + (inner[across] - size[across]) * share[across];
        // Placed from the top-left corner of the group, as a row or a column reads.
        UILayout::PlaceChild(*k, at[0], at[1], size[0], size[1]);
        pos += lengths[i] + spacing;
    }
}

namespace {
// Initializers in one source file run from top to bottom, so RectOffset is declared before the
// component that has a field of it, and the base is registered before the groups that name it.
const bool offsetFields = DeclareStruct<RectOffset>()
                              .Field("left", &RectOffset::left)
                              .Field("right", &RectOffset::right)
                              .Field("top", &RectOffset::top)
                              .Field("bottom", &RectOffset::bottom)
                              .Done();
using Line = HorizontalOrVerticalLayoutGroup;
const bool registeredLine = RegisterComponent<Line>("HorizontalOrVerticalLayoutGroup")
                                .Field("padding", &Line::padding)
                                .Field("spacing", &Line::spacing)
                                .Field("childAlignment", &Line::childAlignment)
                                .Field("childControlWidth", &Line::childControlWidth)
                                .Field("childControlHeight", &Line::childControlHeight)
                                .Field("childForceExpandWidth", &Line::childForceExpandWidth)
                                .Field("childForceExpandHeight", &Line::childForceExpandHeight)
                                .Done();
const bool registeredRow =
    RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup").Base("HorizontalOrVerticalLayoutGroup").Done();
const bool registeredColumn =
    RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup").Base("HorizontalOrVerticalLayoutGroup").Done();
} // namespace

} // namespace eng
