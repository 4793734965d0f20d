#pragma once

#include <utility>
#include <vector>

namespace eng {

/// Easing curves of tweens (Robert Penner's set). Each maps progress t in 0..1 to eased progress; Back and
/// Elastic leave 0..1 on the way, but every curve starts at 0 and ends at 1.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Every Ease value, in declaration order.
const std::vector<Ease>& AllEases();

namespace Easing {

/// Overshoot of the Back curves (about 10 % past the end).
inline constexpr float kDefaultOvershoot = 1.70158f;
/// Amplitude of the Elastic curves (1: no extra swing).
inline constexpr float kDefaultAmplitude = 1.0f;

/// The eased progress for `t` (clamped to 0..1) with the default shape parameters.
float Evaluate(Ease ease, float t);
/// The same with shape parameters: `overshootOrAmplitude` is the Back overshoot or the Elastic amplitude;
/// `period` is the Elastic period in units of the duration (<= 0: 0.3, or 0.45 for InOutElastic).
float Evaluate(Ease ease, float t, float overshootOrAmplitude, float period);

/// The name used in content files ("OutQuad").
const char* Name(Ease ease);
/// Parses a name; false (and `out` untouched) for an unknown one.
bool FromName(const char* name, Ease& out);

} // namespace Easing

template <class E> struct EnumNames;
/// Content files name eases ("ease": "OutBack").
template <> struct EnumNames<Ease> { static const std::vector<std::pair<Ease, const char*>>* Names(); };

} // namespace eng
