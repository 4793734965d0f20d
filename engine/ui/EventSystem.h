#pragma once

#include "engine/math/Vec2.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UILayout.h"

namespace eng {

class Graphic;

/// What a pointer hit: the topmost raycast-target graphic under a screen point.
struct UIRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    /// The hit point in the graphic's local space (canvas units at its pivot).
    Vec2 localPoint;
};

/// Turns touch 0 of the input module into pointer events on UI elements. Each frame (after the Update hooks)
/// the UI system resolves the layout and calls Process: a touch that began presses the topmost raycast target
/// under it, moving past the drag threshold starts a drag, lifting it releases and clicks when it is still
/// over the pressed handler. Hits are tested in draw order, topmost first.
class EventSystem {
public:
    /// Off: no pointer events at all (the navigator's input shield is a raycast target, not this switch).
    static bool enabled();
    static void SetEnabled(bool value);
    /// Screen pixels a press must move before a drag starts. Default 10.
    static float pixelDragThreshold();
    static void SetPixelDragThreshold(float pixels);

    /// Reads this frame's touch 0 and sends the pointer events for it, hit testing against `frame`.
    static void Process(const UIFrame& frame);
    /// The topmost raycast target at a screen point, or a hit with no graphic.
    static UIRaycastHit Raycast(const UIFrame& frame, Vec2 screenPoint);

    /// The pointer as of the last Process (for tests and debugging).
    static const PointerEventData& pointer();
    /// True while touch 0 is held down on something.
    static bool IsPointerDown();
    /// Ends any press without a click (a screen change, tests).
    static void Reset();
};

} // namespace eng
