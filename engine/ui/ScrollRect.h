#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace eng {

class RectTransform;

/// A scroll view: dragging moves `content` inside `viewport` (its own rectangle when unset), along the
/// enabled axes. On release the content keeps moving and slows down (inertia), and content dragged past its
/// ends springs back (Elastic) or stops at them (Clamped). Runs on real time, so it scrolls while the game is
/// paused. Put a RectMask on the viewport to clip the content.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds (roughly) to spring back from past an end.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the velocity left after one second.
    float decelerationRate = 0.135f;
    /// Raised with the normalized position whenever the content moves.
    UIEvent<Vec2> onValueChanged;

    /// Canvas units per second.
    Vec2 velocity() const { return vel; }
    void StopMovement() { vel = {}; }
    /// 0 shows the left (bottom) end, 1 the right (top) end; 0 when the content fits inside the view.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);
    bool isDragging() const { return dragging; }

    void LateUpdate() override;
    void OnDisable() override;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    RectTransform* View() const;
    /// Content and view extents along an axis, in the view's local space.
    bool Extents(int axis, float& contentMin, float& contentMax, float& viewMin, float& viewMax) const;
    /// How far the content must move along an axis to come back inside its limits.
    float Offset(int axis) const;
    void MoveContent(Vec2 delta);
    bool LocalPoint(Vec2 screen, Vec2& out) const;

    Vec2 vel;
    bool dragging = false;
    Vec2 lastPointerLocal;
    Vec2 dragDelta;
    Vec2 lastNormalized{-1.0f, -1.0f};
};

} // namespace eng
