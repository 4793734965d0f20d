#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace eng {
class Transform;
}

namespace Zeph::Rate {

/// Press feedback of the rating sheet's buttons: grows to the pressed scale while held and shrinks back on
/// release or when the pointer leaves, on real time.
class ButtonScale : public eng::Component,
                    public eng::IPointerDownHandler,
                    public eng::IPointerUpHandler,
                    public eng::IPointerEnterHandler,
                    public eng::IPointerExitHandler,
                    public eng::IPointerClickHandler {
public:
    /// Scaled transform; its own when not set.
    eng::Handle<eng::GameObject> _tfTarget;
    /// x: resting scale, y: pressed scale.
    eng::Vec2 _scaleValue{1.0f, 1.1f};
    /// Scale units per second.
    float _scaleSpeed = 1.0f;
    bool _playSound = true;
    bool _isDown = false;
    eng::Tween _tween;

    void Awake() override;
    void OnDestroy() override;
    void OnPointerDown(eng::PointerEventData& eventData) override;
    void OnPointerUp(eng::PointerEventData& eventData) override;
    void OnPointerEnter(eng::PointerEventData& eventData) override;
    void OnPointerExit(eng::PointerEventData& eventData) override;
    void OnPointerClick(eng::PointerEventData& eventData) override;

    void ScaleUp() { ScaleTo(_scaleValue.y); }
    void ScaleDown() { ScaleTo(_scaleValue.x); }

private:
    eng::Transform* Target() const;
    void ScaleTo(float scale);
};

} // namespace Zeph::Rate
