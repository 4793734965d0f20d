/*
 * Turns pointer events into scale tweens on the target. ScaleUp() and ScaleDown() both go through
 * ScaleTo(), which keeps a single tween alive, and _isDown tells a held press from mere hovering.
 */
#include "game/_Orrin3rd/RatingZeph/ButtonScale.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace Zeph::Rate {

eng::Transform* ButtonScale::Target() const {
    if (eng::GameObject* t = _tfTarget.Get())
        return t->transform();
    return transform();
}

void ButtonScale::Awake() {
    if (eng::Transform* t = Target())
        t->SetLocalScale({_scaleValue.x, _scaleValue.x});
}

void ButtonScale::OnDestroy() {
    if (_tween.IsActive())
        _tween.Kill();
}

void ButtonScale::OnPointerDown(eng::PointerEventData&) {
    _isDown = true;
    ScaleUp();
}
void ButtonScale::OnPointerUp(eng::PointerEventData&) {
    _isDown = false;
    ScaleDown();
}
void ButtonScale::OnPointerEnter(eng::PointerEventData&) {
    // Leaving does not clear _isDown, so a finger that slides back while still pressed grows the
    // button again.
    if (_isDown)
        ScaleUp();
}
void ButtonScale::OnPointerExit(eng::PointerEventData&) {
    if (_isDown)
        ScaleDown();
}
void ButtonScale::OnPointerClick(eng::PointerEventData&) {}

void ButtonScale::ScaleTo(float scale) {
    eng::Transform* t = Target();
    if (!t)
        return;
    // Two running tweens would fight over the same scale.
    if (_tween.IsActive())
        _tween.Kill();
    // A zero or negative speed falls back to 1, which keeps the division below valid.
    const float speed = _scaleSpeed > 0.0f ? _scaleSpeed : 1.0f;
    // Timed by the distance left: 1.0 to 1.1 at speed 1 takes 0.1 s, and a release at 1.05 shrinks
    // back in 0.05 s.
    const float duration = std::fabs(scale - t->localScale().x) / speed;
    _tween = eng::Tween::Scale(t, scale, duration).SetUpdate(true);
}

namespace {
const bool registered = eng::RegisterComponent<ButtonScale>("Zeph.Rate.ButtonScale")
                            .Field("_tfTarget", &ButtonScale::_tfTarget)
                            .Field("_scaleValue", &ButtonScale::_scaleValue)
                            .Field("_scaleSpeed", &ButtonScale::_scaleSpeed)
                            .Field("_playSound", &ButtonScale::_playSound)
                            .Done();
} // namespace

} // namespace Zeph::Rate
