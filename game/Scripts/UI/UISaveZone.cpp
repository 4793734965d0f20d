/*
 * Turns the safe area in pixels into anchors from 0 to 1 for the object's own rectangle, then
 * remaps the anchors of the listed children so that they still refer to the whole screen. The
 * remapping starts from anchors stored the first time Setup meets a child.
 */
#include "game/Scripts/UI/UISaveZone.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/SafeArea.h"

#include <algorithm>

void UISaveZone::Setup() {
    eng::Rect safe = eng::SafeArea::rect();
    float w = static_cast<float>(eng::Screen::width());
    float h = static_cast<float>(eng::Screen::height());
    // On a 1000 x 2000 screen with a safe area at y 100 and height 1800, the y anchors become 0.05
    // and 0.95.
    eng::Vec2 safeMin{safe.x / w, safe.y / h};
    eng::Vec2 safeMax{(safe.x + safe.w) / w, (safe.y + safe.h) / h};
    if (eng::RectTransform* own = gameObject() ? gameObject()->rectTransform() : nullptr) {
        own->anchorMin = safeMin;
        own->anchorMax = safeMax;
        ++own->version;
    }
    if (!ignoreSaveZone)
        return;
    eng::Vec2 span{safeMax.x - safeMin.x, safeMax.y - safeMin.y};
    // An empty safe area would make the mapping below divide by zero.
    if (span.x <= 0.0f || span.y <= 0.0f)
        return;
    for (const auto& handle : ignoreObjs) {
        eng::RectTransform* c = handle.Get();
        if (!c)
            continue;
        auto it = std::find_if(originals.begin(), originals.end(),
                               [c](const Original& o) { return o.rect.Get() == c; });
        if (it == originals.end()) {
            originals.push_back({handle, c->anchorMin, c->anchorMax});
            // push_back may reallocate and invalidate iterators, so the new entry is taken afresh.
            it = originals.end() - 1;
        }
        // The child's anchors meant a place on the whole screen; inside the safe rectangle that place is
        // (anchor - safe min) / safe size, so a stretched child covers the screen edge to edge.
        auto map = [&](eng::Vec2 a) {
            // With safe y from 0.05 to 0.95, a child anchored 0 to 1 gets about -0.056 to 1.056,
            // past the safe rectangle on both sides.
            return eng::Vec2{(a.x - safeMin.x) / span.x, (a.y - safeMin.y) / span.y};
        };
        c->anchorMin = map(it->anchorMin);
        c->anchorMax = map(it->anchorMax);
        c->sizeDelta = {0.0f, 0.0f};
        c->anchoredPosition = {0.0f, 0.0f};
        ++c->version;
    }
}

void UISaveZone::Start() {
    Setup();
}

namespace {
const bool registered = eng::RegisterComponent<UISaveZone>("UISaveZone")
                            .Field("ignoreSaveZone", &UISaveZone::ignoreSaveZone)
                            .Field("ignoreObjs", &UISaveZone::ignoreObjs)
                            .Done();
} // namespace
