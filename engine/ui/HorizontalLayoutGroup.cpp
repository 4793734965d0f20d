#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutElement.h"

#include <algorithm>

namespace eng {

std::vector<RectTransform*> HorizontalLayoutGroup::LayoutChildren(const RectTransform& self) const {
    std::vector<RectTransform*> out;
    GameObject* go = self.gameObject();
    if (!go)
        return out;
    for (auto& child : go->children()) {
        if (!child->activeInHierarchy() || child->destroyRequested())
            continue;
        RectTransform* rt = child->rectTransform();
        if (!rt)
            continue;
        if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

float HorizontalLayoutGroup::PreferredSize(const RectTransform& self, int axis) const {
    auto kids = LayoutChildren(self);
    if (axis == 0) {
        float w = padding.left + padding.right;
        for (size_t i = 0; i < kids.size(); ++i)
            w += UILayout::PreferredSizeOf(*kids[i], 0) + (i ? spacing : 0.0f);
        return w;
    }
    float h = 0.0f;
    for (RectTransform* k : kids)
        h = std::max(h, UILayout::PreferredSizeOf(*k, 1));
    return h + padding.top + padding.bottom;
}

void HorizontalLayoutGroup::ArrangeChildren(RectTransform& self, const Rect& r) {
    auto kids = LayoutChildren(self);
    if (kids.empty())
        return;
    float innerW = r.w - padding.left - padding.right;
    float innerH = r.h - padding.top - padding.bottom;
    std::vector<float> widths;
    float total = 0.0f;
    for (RectTransform* k : kids) {
        widths.push_back(UILayout::PreferredSizeOf(*k, 0));
        total += widths.back();
    }
    total += spacing * static_cast<float>(kids.size() - 1);
    if (childControlWidth && childForceExpandWidth && total < innerW) {
        float extra = (innerW - total) / static_cast<float>(kids.size());
        for (float& w : widths)
            w += extra;
        total = innerW;
    }
    int col = static_cast<int>(childAlignment) % 3;
    int row = static_cast<int>(childAlignment) / 3;
    float x = padding.left + (innerW - total) * (col == 0 ? 0.0f : col == 1 ? 0.5f : 1.0f);
    if (total > innerW)
        x = padding.left;
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i];
        float w = widths[i];
        float h = (childControlHeight && childForceExpandHeight) ? innerH : UILayout::PreferredSizeOf(*k, 1);
        float y = padding.top + (innerH - h) * (row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f);
        // Placed from the top-left corner of the group, as a row reads.
        Vec2 amin{0.0f, 1.0f};
        Vec2 pos{x + w * k->pivot.x, -y - h * (1.0f - k->pivot.y)};
        if (k->anchorMin != amin || k->anchorMax != amin || k->sizeDelta != Vec2{w, h} ||
            k->anchoredPosition != pos) {
            k->anchorMin = k->anchorMax = amin;
            k->sizeDelta = {w, h};
            k->anchoredPosition = pos;
            ++k->version;
        }
        x += w + spacing;
    }
}

namespace {
const bool offsetFields = DeclareStruct<RectOffset>()
                              .Field("left", &RectOffset::left)
                              .Field("right", &RectOffset::right)
                              .Field("top", &RectOffset::top)
                              .Field("bottom", &RectOffset::bottom)
                              .Done();
const bool registered = RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup")
                            .Field("padding", &HorizontalLayoutGroup::padding)
                            .Field("spacing", &HorizontalLayoutGroup::spacing)
                            .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
                            .Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth)
                            .Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
                            .Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
                            .Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight)
                            .Done();
} // namespace

} // namespace eng
