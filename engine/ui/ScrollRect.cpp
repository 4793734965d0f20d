/*
 * Moves a content rectangle inside a view by drag, inertia and spring. OnBeginDrag stores a start
 * point, OnDrag turns each pointer step into a content move and blends it into vel, and LateUpdate
 * carries vel on once the drag has ended. Extents measures both rectangles in the view's space,
 * Offset derives the correction to the limits from them, and MoveContent applies moves and clamps
 * them. LateUpdate also compares the normalized position with the last one reported, so listeners
 * hear of moves from any source.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

// The viewport handle wins; without one the component's own rectangle is the view, or null when
// there is no game object.
RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get())
        return v;
    return gameObject() ? gameObject()->rectTransform() : nullptr;
}

bool ScrollRect::LocalPoint(Vec2 screen, Vec2& out) const {
    RectTransform* v = View();
    return v && UILayout::ScreenToLocal(v, screen, out);
}

bool ScrollRect::Extents(int axis, float& cMin, float& cMax, float& vMin, float& vMax) const {
    RectTransform* v = View();
    RectTransform* c = content.Get();
    if (!v || !c)
        return false;
    UINode vn, cn;
    if (!UILayout::ComputeNode(v, vn) || !UILayout::ComputeNode(c, cn))
        return false;
    // A view scaled to zero has no inverse, so no limits can be computed; callers then leave the
    // content where it is.
    if (std::fabs(vn.toScreen.Determinant()) < 1e-12f)
        return false;
    // The content's rectangle in the view's space.
    Affine2 toView = vn.toScreen.Inverse() * cn.toScreen;
    Rect cr = toView.TransformRect(cn.localRect);
    Rect vr = vn.localRect;
    cMin = axis == 0 ? cr.x : cr.y;
    cMax = axis == 0 ? cr.xMax() : cr.yMax();
    vMin = axis == 0 ? vr.x : vr.y;
    vMax = axis == 0 ? vr.xMax() : vr.yMax();
    return true;
}

// Signed correction to add to the content's position, 0 when it is inside the limits or can't be
// measured. With a view at 0..100, content at 20..320 gives -20 (gap at the start) and content at
// -250..50 gives 50 (gap at the end).
float ScrollRect::Offset(int axis) const {
    float cMin, cMax, vMin, vMax;
    if (!Extents(axis, cMin, cMax, vMin, vMax))
        return 0.0f;
    float cSize = cMax - cMin, vSize = vMax - vMin;
    if (cSize <= vSize) {
        // Content smaller than the view rests at the start: the left end, or the top for vertical lists.
        return axis == 0 ? vMin - cMin : vMax - cMax;
    }
    if (cMin > vMin)
        return vMin - cMin;
    if (cMax < vMax)
        return vMax - cMax;
    return 0.0f;
}

void ScrollRect::MoveContent(Vec2 delta) {
    RectTransform* c = content.Get();
    if (!c)
        return;
    // Disabled axes are dropped here, so drag, spring and inertia can pass a delta without
    // checking the switches.
    if (!horizontal)
        delta.x = 0.0f;
    if (!vertical)
        delta.y = 0.0f;
    if (delta == Vec2{})
        return;
    c->SetAnchoredPosition(c->anchoredPosition + delta);
    if (movementType == MovementType::Clamped) {
        // Measured after the move above, so the correction includes the overshoot it made.
        Vec2 fix{horizontal ? Offset(0) : 0.0f, vertical ? Offset(1) : 0.0f};
        if (fix != Vec2{})
            c->SetAnchoredPosition(c->anchoredPosition + fix);
    }
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float cMin, cMax, vMin, vMax;
        if (!Extents(axis, cMin, cMax, vMin, vMax))
            continue;
        float room = (cMax - cMin) - (vMax - vMin);
        // With the view at 0..100 and content at -50..250, room is 200 and the value is 0.25.
        // Content no larger than the view has no room and reports 0, which also avoids a division
        // by zero.
        float v = room > 0.0f ? (vMin - cMin) / room : 0.0f;
        (axis == 0 ? out.x : out.y) = v;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 value) {
    SetHorizontalNormalizedPosition(value.x);
    SetVerticalNormalizedPosition(value.y);
}

// Inverts normalizedPosition: finds the content start that yields the value and moves by the
// difference. With room 200, a value of 0.25 puts the content's start 50 units before the view's.
// The value isn't limited to 0..1, so others place the content past an end.
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    float cMin, cMax, vMin, vMax;
    RectTransform* c = content.Get();
    if (!c || !Extents(0, cMin, cMax, vMin, vMax))
        return;
    float room = (cMax - cMin) - (vMax - vMin);
    float wanted = vMin - value * std::max(0.0f, room);
    c->SetAnchoredPosition(c->anchoredPosition + Vec2{wanted - cMin, 0.0f});
}

// Same as the horizontal setter on the axis that points up: 0 lines up the bottom edges and 1 the
// top edges.
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    float cMin, cMax, vMin, vMax;
    RectTransform* c = content.Get();
    if (!c || !Extents(1, cMin, cMax, vMin, vMax))
        return;
    float room = (cMax - cMin) - (vMax - vMin);
    float wanted = vMin - value * std::max(0.0f, room);
    c->SetAnchoredPosition(c->anchoredPosition + Vec2{0.0f, wanted - cMin});
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    // A touch on a moving list stops it at once; the drag still waits for the threshold, so taps on
    // buttons inside the list stay taps.
    eventData.useDragThreshold = true;
    vel = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled())
        return;
    // Stays false when the point can't be mapped into the view, and OnDrag then ignores the whole
    // gesture.
    dragging = LocalPoint(eventData.position, lastPointerLocal);
    dragDelta = {};
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging)
        return;
    Vec2 local;
    if (!LocalPoint(eventData.position, local))
        return;
    Vec2 delta = local - lastPointerLocal;
    // Stored before the step is slowed, so the next step is measured from the real pointer
    // position.
    lastPointerLocal = local;
    if (movementType == MovementType::Elastic) {
        // Past an end the content follows the finger at half speed, so the limit can be felt.
        for (int axis = 0; axis < 2; ++axis)
            if (Offset(axis) != 0.0f)
                (axis == 0 ? delta.x : delta.y) *= 0.5f;
    }
    MoveContent(delta);
    // The floor prevents a division by zero on a frame without elapsed time. The blend below evens
    // out jitter: from rest, a step of 10 units in 0.02 s gives v 500 and vel 250.
    float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
    Vec2 v = delta / dt;
    vel = Vec2::Lerp(vel, v, 0.5f);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging = false;
    // With inertia on, vel is kept as the starting speed of the glide in LateUpdate.
    if (!inertia)
        vel = {};
}

void ScrollRect::OnDisable() {
    dragging = false;
    vel = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c)
        return;
    float dt = Time::unscaledDeltaTime();
    if (!dragging && dt > 0.0f) {
        Vec2 offset{horizontal ? Offset(0) : 0.0f, vertical ? Offset(1) : 0.0f};
        for (int axis = 0; axis < 2; ++axis) {
            float off = axis == 0 ? offset.x : offset.y;
            float& v = axis == 0 ? vel.x : vel.y;
            if (movementType == MovementType::Elastic && off != 0.0f) {
                // Spring back: close most of the gap each elasticity period.
                float k = 1.0f - std::exp(-dt / std::max(elasticity, 1e-3f) * 3.0f);
                // With elasticity 0.1 and dt 0.02, k is 1 - exp(-0.6), about 0.45, so a gap of 40
                // closes by about 18. Below half a unit the rest is closed in one step, since the
                // shrinking steps would otherwise drag on.
                float step = std::fabs(off) < 0.5f ? off : off * k;
                MoveContent(axis == 0 ? Vec2{step, 0.0f} : Vec2{0.0f, step});
                // The spring takes over from inertia, so leftover speed can't push the content
                // further past the end.
                v = 0.0f;
            } else if (inertia && v != 0.0f) {
                MoveContent(axis == 0 ? Vec2{v * dt, 0.0f} : Vec2{0.0f, v * dt});
                // Raising the rate to the power dt ties the decay to time and not to frame count:
                // two frames of 0.01 s give the same factor as one of 0.02 s. Speeds below one
                // unit per second are cut to zero.
                v *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::fabs(v) < 1.0f)
                    v = 0.0f;
            } else {
                v = 0.0f;
            }
        }
        // Repeated here because content or view may have been resized or moved by other code,
        // without going through MoveContent.
        if (movementType == MovementType::Clamped) {
            Vec2 fix{horizontal ? Offset(0) : 0.0f, vertical ? Offset(1) : 0.0f};
            if (fix != Vec2{})
                c->SetAnchoredPosition(c->anchoredPosition + fix);
        }
    }
    Vec2 n = normalizedPosition();
    // The stored value starts at (-1, -1), so the first pass normally reports the initial position
    // too.
    if (n != lastNormalized) {
        lastNormalized = n;
        onValueChanged.Invoke(n);
    }
}

template <> struct EnumNames<ScrollRect::MovementType> {
    static const std::vector<std::pair<ScrollRect::MovementType, const char*>>* Names() {
        static const std::vector<std::pair<ScrollRect::MovementType, const char*>> names = {
            {ScrollRect::MovementType::Unrestricted, "Unrestricted"},
            {ScrollRect::MovementType::Elastic, "Elastic"},
            {ScrollRect::MovementType::Clamped, "Clamped"}};
        return &names;
    }
};

namespace {
const bool registered = RegisterComponent<ScrollRect>("ScrollRect")
                            .Field("content", &ScrollRect::content)
                            .Field("viewport", &ScrollRect::viewport)
                            .Field("horizontal", &ScrollRect::horizontal)
                            .Field("vertical", &ScrollRect::vertical)
                            .Field("movementType", &ScrollRect::movementType)
                            .Field("elasticity", &ScrollRect::elasticity)
                            .Field("inertia", &ScrollRect::inertia)
                            .Field("decelerationRate", &ScrollRect::decelerationRate)
                            .Done();
} // namespace

} // namespace eng
