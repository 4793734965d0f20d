/*
 * Follows one finger at a time and turns it into hover, press, drag and click calls on UI objects.
 * Process reads the touches and calls Press when one begins, Move while it stays down and Release
 * when it ends, and these find their targets through Raycast. They share the single State returned
 * by S(), so the order of its updates decides what a handler sees. Targets are stored as handles
 * and looked up when needed, since handlers run between the steps.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

struct State {
    bool enabled = true;
    float dragThreshold = 10.0f;
    PointerEventData data;
    // True from Press until Release even when the press hit nothing, so the finger is still
    // followed.
    bool pressed = false;
    int fingerId = -1;
};

State& S() {
    static State s;
    return s;
}

// The object and its ancestors, deepest first. A null object gives an empty list, which makes
// UpdateHover exit everything.
std::vector<GameObject*> Chain(GameObject* go) {
    std::vector<GameObject*> out;
    for (GameObject* g = go; g; g = g->parentObject())
        out.push_back(g);
    return out;
}

// Exit what the pointer left (deepest first), enter what it reached (topmost first).
void UpdateHover(PointerEventData& data, GameObject* hit) {
    std::vector<GameObject*> now = Chain(hit);
    // Copied because data.hovered is replaced before the enter calls, which still need the
    // previous list. When the pointer moves from one child of a panel to another, the first child
    // is exited and the second entered, while the panel is in both lists and gets neither call.
    std::vector<Handle<GameObject>> old = data.hovered;
    for (auto& h : old) {
        GameObject* g = h.Get();
        if (!g || std::find(now.begin(), now.end(), g) != now.end())
            continue;
        ExecuteEvents::Execute<IPointerExitHandler>(g,
                                                    [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    }
    std::vector<Handle<GameObject>> next;
    for (GameObject* g : now)
        next.emplace_back(g);
    data.hovered = next;
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        GameObject* g = *it;
        bool was =
            std::any_of(old.begin(), old.end(), [g](const Handle<GameObject>& h) { return h.Get() == g; });
        if (!was)
            ExecuteEvents::Execute<IPointerEnterHandler>(
                g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    }
    // Set last, so exit and enter handlers still see the previous hit here.
    data.pointerCurrentRaycast = hit;
}

void Press(State& s, Vec2 position, const UIFrame& frame) {
    PointerEventData& d = s.data;
    UIRaycastHit hit = EventSystem::Raycast(frame, position);
    d.position = position;
    d.delta = {};
    d.pressPosition = position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    UpdateHover(d, hit.gameObject);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit.gameObject, [&](IPointerDownHandler& x) { x.OnPointerDown(d); });
    // Nothing took the press, so the object that would handle a click is remembered instead.
    // Without this, an element with only a click handler would have no press target for Release to
    // compare with.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.gameObject);
    d.pointerPress = pressed;
    d.rawPointerPress = hit.gameObject;
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.gameObject);
    // useDragThreshold is set to true before this call, so a handler that clears it is not
    // overwritten and the drag starts on the next Move.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& x) { x.OnInitializePotentialDrag(d); });
    s.pressed = true;
}

void Move(State& s, Vec2 position, const UIFrame& frame) {
    PointerEventData& d = s.data;
    d.delta = position - d.position;
    d.position = position;
    UIRaycastHit hit = EventSystem::Raycast(frame, position);
    UpdateHover(d, hit.gameObject);
    GameObject* drag = d.pointerDrag.Get();
    if (!drag)
        return;
    if (!d.dragging) {
        float moved = (position - d.pressPosition).Length();
        // Measured from the press point, so slow movement adds up over frames. With a threshold of
        // 10, a distance of 9.9 waits and exactly 10 starts the drag.
        if (d.useDragThreshold && moved < s.dragThreshold)
            return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& x) { x.OnBeginDrag(d); });
        // Set after OnBeginDrag, so that handler still sees dragging as false. The same Move then
        // goes on to send the first OnDrag.
        d.dragging = true;
    }
    // A drag takes the gesture from a button under it: the button is released without a click.
    if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
        d.pointerPress = nullptr;
    }
    // This also covers an object that handles both press and drag: it keeps its press and gets
    // OnPointerUp on release, but no click.
    d.eligibleForClick = false;
    if (GameObject* g = d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(g, [&](IDragHandler& x) { x.OnDrag(d); });
}

// Ends the gesture in a fixed order: pointer up, click if allowed, end of drag, then clearing the
// state. A null frame skips the hit test, which lets SetEnabled and Reset release without a
// resolved layout.
void Release(State& s, Vec2 position, bool allowClick, const UIFrame* frame) {
    PointerEventData& d = s.data;
    d.delta = position - d.position;
    d.position = position;
    GameObject* hitObject = frame ? EventSystem::Raycast(*frame, position).gameObject : nullptr;
    if (GameObject* press = d.pointerPress.Get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hitObject);
        // A button that shrinks while held keeps its resting rectangle as its hit area: a release near its
        // edge, now outside the shrunk picture, still clicks it.
        if (clickHandler != press)
            if (auto* button = press->GetComponent<Button>(); button && button->ContainsAtRest(position))
                clickHandler = press;
        if (allowClick && d.eligibleForClick && clickHandler == d.pointerPress.Get())
            ExecuteEvents::Execute<IPointerClickHandler>(
                clickHandler, [&](IPointerClickHandler& x) { x.OnPointerClick(d); });
    }
    // Only a drag that sent OnBeginDrag gets OnEndDrag; a press that stayed below the threshold
    // ends without it.
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& x) { x.OnEndDrag(d); });
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.eligibleForClick = false;
    d.dragging = false;
    // A lifted finger hovers over nothing.
    UpdateHover(d, nullptr);
    s.pressed = false;
    s.fingerId = -1;
}

} // namespace

bool EventSystem::enabled() {
    return S().enabled;
}
void EventSystem::SetEnabled(bool value) {
    // The press ends before the switch goes off, because Process returns at once while disabled
    // and would leave it held.
    if (!value && S().pressed)
        Release(S(), S().data.position, false, nullptr);
    S().enabled = value;
}
float EventSystem::pixelDragThreshold() {
    return S().dragThreshold;
}
void EventSystem::SetPixelDragThreshold(float pixels) {
    S().dragThreshold = std::max(0.0f, pixels);
}
const PointerEventData& EventSystem::pointer() {
    return S().data;
}
bool EventSystem::IsPointerDown() {
    return S().pressed;
}

void EventSystem::Reset() {
    State& s = S();
    if (s.pressed)
        Release(s, s.data.position, false, nullptr);
    // Cleared only after Release has used the old targets. The enabled switch and the drag
    // threshold keep their values.
    s.data = PointerEventData{};
    s.fingerId = -1;
}

UIRaycastHit EventSystem::Raycast(const UIFrame& frame, Vec2 point) {
    for (auto b = frame.batches.rbegin(); b != frame.batches.rend(); ++b)
        for (auto e = b->graphics.rbegin(); e != b->graphics.rend(); ++e) {
            // The frame holds an earlier layout result, so the graphic may have gone or been
            // switched off since.
            Graphic* g = e->handle.Get();
            const UINode& node = e->node;
            if (!g || !g->raycastTarget || !node.blocksRaycasts || !g->isActiveAndEnabled())
                continue;
            // The clip is tested with the screen point itself, while HitTest needs the point in
            // the graphic's local space.
            if (node.clipped && !node.clip.Contains(point))
                continue;
            // An element scaled to nothing (a popup at the start of its show animation) is never hit.
            if (std::fabs(node.toScreen.Determinant()) < 1e-12f)
                continue;
            Vec2 local = node.toScreen.Inverse().Apply(point);
            if (!g->HitTest(local, node))
                continue;
            return {g, g->gameObject(), local};
        }
    return {};
}

void EventSystem::Process(const UIFrame& frame) {
    State& s = S();
    if (!s.enabled)
        return;
    const std::vector<Touch>& touches = Input::touches();
    if (s.pressed) {
        // Only the finger that started the press counts; other touches are ignored until it is
        // released.
        const Touch* t = nullptr;
        for (const Touch& x : touches)
            if (x.fingerId == s.fingerId)
                t = &x;
        if (!t) {
            // The finger vanished without an end (input reset): release without a click.
            Release(s, s.data.position, false, &frame);
            return;
        }
        switch (t->phase) {
        case TouchPhase::Ended:
            Release(s, t->position, true, &frame);
            break;
        case TouchPhase::Canceled:
            Release(s, t->position, false, &frame);
            break;
        case TouchPhase::Began:
            // A new press under the same id: finish the old one first.
            Release(s, s.data.position, false, &frame);
            // Release has just set fingerId to -1. Unless it is stored again, the next Process
            // would find no matching touch and drop the new press.
            s.fingerId = t->fingerId;
            Press(s, t->position, frame);
            break;
        default:
            Move(s, t->position, frame);
            break;
        }
        return;
    }
    // The first touch in its Began phase wins. A finger already down when events are enabled again
    // starts nothing until it is lifted and pressed anew.
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Began)
            continue;
        s.fingerId = t.fingerId;
        s.data.pointerId = t.fingerId;
        s.data.position = t.position;
        Press(s, t.position, frame);
        break;
    }
}

} // namespace eng
