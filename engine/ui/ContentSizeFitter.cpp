/*
 * Resizes an object to what its own layout components ask for, one axis at a time. The width is
 * written before the height is measured, so a height that depends on the width is measured against
 * the new one. Sizes are written only when they differ.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace eng {

void ContentSizeFitter::FitSize(RectTransform& self) {
    for (int axis = 0; axis < 2; ++axis) {
        FitMode mode = axis == 0 ? horizontalFit : verticalFit;
        if (mode == FitMode::Unconstrained)
            continue;
        // What the object's own layout components ask for: a group's children, a label's text.
        float size = UILayout::OwnSize(self, axis, mode == FitMode::MinSize);
        // A negative size leaves the axis untouched; zero is a real answer and is applied.
        if (size < 0.0f)
            continue;
        float anchorSpan =
            axis == 0 ? self.anchorMax.x - self.anchorMin.x : self.anchorMax.y - self.anchorMin.y;
        // On a stretched axis sizeDelta is added to the anchored share of the parent. To be 260
        // wide with a span of 0.5 in a 400 wide parent, it must be 260 - 400 * 0.5 = 60.
        if (anchorSpan != 0.0f) {
            Rect parentRect;
            if (Transform* p = self.parent(); p && p->isRectTransform())
                parentRect = UILayout::LocalRect(static_cast<RectTransform*>(p));
            // Only a real change counts: an unchanged size must not look like a change to the layout.
            float parentSize = axis == 0 ? parentRect.w : parentRect.h;
            float current = axis == 0 ? self.sizeDelta.x : self.sizeDelta.y;
            if (current != size - parentSize * anchorSpan)
                self.SetSizeWithCurrentAnchors(axis, size, parentRect);
        } else {
            // With both anchors together sizeDelta is the size itself. Editing a copy carries the
            // other axis through SetSizeDelta unchanged.
            Vec2 s = self.sizeDelta;
            float& v = axis == 0 ? s.x : s.y;
            if (v != size) {
                v = size;
                self.SetSizeDelta(s);
            }
        }
    }
}

template <> struct EnumNames<ContentSizeFitter::FitMode> {
    static const std::vector<std::pair<ContentSizeFitter::FitMode, const char*>>* Names() {
        static const std::vector<std::pair<ContentSizeFitter::FitMode, const char*>> names = {
            {ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
            {ContentSizeFitter::FitMode::MinSize, "MinSize"},
            {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"}};
        return &names;
    }
};

namespace {
const bool registeredFitter = RegisterComponent<ContentSizeFitter>("ContentSizeFitter")
                                  .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
                                  .Field("verticalFit", &ContentSizeFitter::verticalFit)
                                  .Done();
} // namespace

} // namespace eng
