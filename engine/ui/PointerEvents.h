#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"

#include <vector>

namespace eng {

/// The state of the pointer (touch 0) as the event system hands it to handlers. Positions are screen pixels,
/// origin bottom-left.
struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    /// Movement since the last frame.
    Vec2 delta;
    Vec2 pressPosition;
    /// The object whose rectangle was hit this frame (the topmost raycast target).
    Handle<GameObject> pointerCurrentRaycast;
    /// The object that received pointer down (or the click handler above the hit), while pressed.
    Handle<GameObject> pointerPress;
    /// The object the press hit, whether or not it handles it.
    Handle<GameObject> rawPointerPress;
    /// The object that receives drag events, while pressed.
    Handle<GameObject> pointerDrag;
    /// The objects the pointer is over, from the hit up to its root.
    std::vector<Handle<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    /// Whether drags start only past the event system's threshold (a scroll view turns it off).
    bool useDragThreshold = true;
};

/// Handler interfaces: a component implements the ones it wants. The event system sends each event to the
/// first object, from the hit object upwards, that has an enabled component implementing it, and calls every
/// such component on that object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// A press and release over the same handler, with no drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
/// Sent at press time to the object that would be dragged (a scroll view stops its inertia here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

/// Finding and calling handlers.
namespace ExecuteEvents {

/// Whether the object has an enabled component (on an active object) implementing T.
template <class T> bool CanHandle(const GameObject* go) {
    if (!go || !go->activeInHierarchy())
        return false;
    for (auto& c : go->components())
        if (dynamic_cast<T*>(c.get()) && c->enabled())
            return true;
    return false;
}

/// The first object from `go` upwards that handles T, or null.
template <class T> GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parentObject())
        if (CanHandle<T>(g))
            return g;
    return nullptr;
}

/// Calls `fn` on every enabled component of `go` implementing T. Returns whether any was called.
template <class T, class F> bool Execute(GameObject* go, F&& fn) {
    if (!CanHandle<T>(go))
        return false;
    std::vector<Handle<Component>> targets;
    for (auto& c : go->components())
        if (dynamic_cast<T*>(c.get()) && c->enabled())
            targets.emplace_back(c.get());
    bool any = false;
    for (auto& h : targets)
        if (Component* c = h.Get(); c && c->isActiveAndEnabled()) {
            fn(*dynamic_cast<T*>(c));
            any = true;
        }
    return any;
}

/// Execute on the first handler from `go` upwards; returns that object, or null.
template <class T, class F> GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* target = GetEventHandler<T>(go);
    if (target)
        Execute<T>(target, fn);
    return target;
}

} // namespace ExecuteEvents

} // namespace eng
