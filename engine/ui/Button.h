#pragma once

#include "engine/math/Vec2.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <vector>

namespace eng {

class Transform;

/// A clickable widget. A click (press and release over it, no drag) while it is interactable runs the
/// handlers bound in its file (`onClick` there), then the listeners added in code (`onClick` here).
/// With `scaleOnPress` it shrinks to `pressedScale` while held and springs back on release (real time).
class Button : public Selectable, public IPointerClickHandler {
public:
    Button();

    /// Listeners added in code.
    UIEvent<> onClick;
    /// Handlers bound in the scene or prefab file.
    std::vector<PersistentCall> onClickCalls;

    bool scaleOnPress = false;
    /// Scale while held, relative to the resting scale.
    float pressedScale = 0.92f;
    /// Seconds of real time to reach the pressed or resting scale.
    float scaleDuration = 0.08f;
    /// The transform to scale (its own when unset).
    Handle<Transform> scaleTarget;

    /// Clicks the button as a tap would (when it is active and interactable).
    void Press();
    /// Whether a screen point lies inside the button's rectangle at its resting scale. The event system asks
    /// this on release, so a press held near the edge of a button that shrank under the finger still clicks.
    bool ContainsAtRest(Vec2 screenPoint) const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Transform* ScaleTransform() const;
    Vec2 restScale{1.0f, 1.0f};
    bool scaling = false;
    bool held = false;
};

} // namespace eng
