/*
 * Turns tween progress into eased progress through one switch over the curve, and maps curves to
 * and from their names. The two-argument Evaluate picks default shape values and passes on to the
 * four-argument one, which clamps t first, so the formulas and the bounce and elastic helpers only
 * see 0 to 1. InOut curves other than InOutSine join two half-height halves that meet at 0.5.
 * Name, FromName and EnumNames share one table, built on first use.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float OutBounce(float t) {
    // Four parabolic arcs, each lower than the last; 7.5625 = (2.75)^2 makes the first arc meet 1 at 1/2.75.
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return k * t * t;
    // Each later arc is centred between its two landing points, as 1.5/d lies midway between 1/d
    // and 2/d, and the added constant is its lowest value. The dips below 1 shrink fourfold: 1/4,
    // 1/16, 1/64. For t = 0.5, t becomes about -0.04545 and the result is 0.015625 + 0.75 =
    // 0.765625.
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    // At t = 1 this leaves 0.125/d, and 0.015625 + 0.984375 lands on 1.
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

/// The phase shift of an elastic curve: with an amplitude below 1 the swing is clipped to 1.
void ElasticShape(float amplitude, float period, float& a, float& s) {
    // The shift s is chosen so that a * sin(2 pi * s / period) is 1, which lets the wave meet the
    // curve's resting values. Amplitude 2 and period 0.3 give asin(0.5) = pi/6 and s = 0.025; at
    // amplitude 1 both branches agree on period / 4.
    a = amplitude;
    if (a < 1.0f) {
        a = 1.0f;
        s = period / 4.0f;
    } else {
        s = period / kTwoPi * std::asin(1.0f / a);
    }
}

float InElastic(float t, float amplitude, float period) {
    // The formula alone would leave a remnant scaled by 2^-10 at t = 0, so both ends are returned
    // exactly.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float a, s;
    ElasticShape(amplitude, period, a, s);
    // u runs from -1 to 0, so the power grows from 2^-10 to 1 and the swings widen towards the
    // end.
    float u = t - 1.0f;
    return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period));
}

float OutElastic(float t, float amplitude, float period) {
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float a, s;
    ElasticShape(amplitude, period, a, s);
    // With amplitude 1 and period 0.3, s is 0.075; at t = 0.15 the sine is 1 and the result is
    // 2^-1.5 + 1, about 1.354.
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float InOutElastic(float t, float amplitude, float period) {
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    float a, s;
    ElasticShape(amplitude, period, a, s);
    // Both halves run on a doubled clock centred on the middle of the tween.
    float u = t * 2.0f - 1.0f;
    float wave = std::sin((u - s) * kTwoPi / period);
    // At u = 0 the wave is -1 / a, so both halves give 0.5 there and the curve has no jump.
    if (u < 0.0f)
        return -0.5f * a * std::pow(2.0f, 10.0f * u) * wave;
    return 0.5f * a * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
}

} // namespace

const std::vector<Ease>& AllEases() {
    static const std::vector<Ease> all = [] {
        std::vector<Ease> v;
        // Relies on the enum running without gaps from 0 to InOutBounce; a curve declared after
        // that one would be left out.
        for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i)
            v.push_back(static_cast<Ease>(i));
        return v;
    }();
    return all;
}

namespace Easing {

float Evaluate(Ease ease, float t) {
    // The period of 0 makes the other overload pick its default for the curve. Curves without
    // shape parameters ignore both extra arguments.
    return Evaluate(ease, t,
                    ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack
                        ? kDefaultOvershoot
                        : kDefaultAmplitude,
                    0.0f);
}

float Evaluate(Ease ease, float t, float shape, float period) {
    // Written as a negated test because a plain t <= 0 is false for NaN. The clamp also keeps the
    // square roots of the circular curves from getting a negative argument.
    if (!(t > 0.0f))
        t = 0.0f; // also catches NaN
    if (t > 1.0f)
        t = 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;

    case Ease::InSine:
        return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
        return std::sin(t * kHalfPi);
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(kPi * t));

    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        // Equals 1 - (1 - t)^2, so t = 0.5 gives 0.75.
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);

    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        // The factor 4 brings each half to 0.5 at the middle: 4 * 0.5^3 = 0.5. The quartic and
        // quintic curves use 8 and 16 for the same reason.
        if (t < 0.5f)
            return 4.0f * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }

    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
        if (t < 0.5f)
            return 8.0f * t * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 8.0f * u * u * u * u;
    }

    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint: {
        float u = 1.0f - t;
        return 1.0f - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
        if (t < 0.5f)
            return 16.0f * t * t * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 16.0f * u * u * u * u * u;
    }

    // The exponential curves are pinned to exactly 0 and 1 at their ends (2^-10 would otherwise remain).
    case Ease::InExpo:
        return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
        return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f)
            return 0.0f;
        if (t >= 1.0f)
            return 1.0f;
        // The exponent climbs from -10 to 0 over this half; t = 0.25 gives 0.5 * 2^-5 = 0.015625.
        if (t < 0.5f)
            return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
        return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);

    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
        float u = t - 1.0f;
        return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
        float u = 2.0f * t;
        // At t = 0.5, u is 1 and takes the second branch, where it becomes -1 and gives 0.5, the
        // value the first branch approaches.
        if (u < 1.0f)
            return 0.5f * (1.0f - std::sqrt(1.0f - u * u));
        u -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }

    case Ease::InElastic:
        // A zero, negative or NaN period falls back to the default, so the sine never divides by
        // zero. The amplitude is passed on as given.
        return InElastic(t, shape, period > 0.0f ? period : 0.3f);
    case Ease::OutElastic:
        return OutElastic(t, shape, period > 0.0f ? period : 0.3f);
    case Ease::InOutElastic:
        return InOutElastic(t, shape, period > 0.0f ? period : 0.45f);

    case Ease::InBack:
        // Dips below 0 while t < shape / (shape + 1). With the default overshoot, t = 0.5 gives
        // 0.25 * (1.35079 - 1.70158), about -0.088. A shape of 0 reduces the curve to t^3, without
        // any overshoot.
        return t * t * ((shape + 1.0f) * t - shape);
    case Ease::OutBack: {
        float u = t - 1.0f;
        return u * u * ((shape + 1.0f) * u + shape) + 1.0f;
    }
    case Ease::InOutBack: {
        // The overshoot is scaled by 1.525 so each half overshoots about as far as the single curves do.
        float s = shape * 1.525f;
        float u = 2.0f * t;
        if (u < 1.0f)
            return 0.5f * (u * u * ((s + 1.0f) * u - s));
        u -= 2.0f;
        return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }

    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half plays a whole bounce at double speed and half height: t = 0.75 gives 0.5 *
        // OutBounce(0.5) + 0.5 = 0.8828125.
        if (t < 0.5f)
            return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
        return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only for a value outside the enum, such as one made by a cast; it then acts like
    // Linear.
    return t;
}

namespace {
// A curve missing here would read as "Linear" from Name and be unknown to FromName. Both scan the
// whole table, so its order does not affect them while the entries are unique.
const std::vector<std::pair<Ease, const char*>>& NameTable() {
    static const std::vector<std::pair<Ease, const char*>> table = {
        {Ease::Linear, "Linear"},
        {Ease::InSine, "InSine"},
        {Ease::OutSine, "OutSine"},
        {Ease::InOutSine, "InOutSine"},
        {Ease::InQuad, "InQuad"},
        {Ease::OutQuad, "OutQuad"},
        {Ease::InOutQuad, "InOutQuad"},
        {Ease::InCubic, "InCubic"},
        {Ease::OutCubic, "OutCubic"},
        {Ease::InOutCubic, "InOutCubic"},
        {Ease::InQuart, "InQuart"},
        {Ease::OutQuart, "OutQuart"},
        {Ease::InOutQuart, "InOutQuart"},
        {Ease::InQuint, "InQuint"},
        {Ease::OutQuint, "OutQuint"},
        {Ease::InOutQuint, "InOutQuint"},
        {Ease::InExpo, "InExpo"},
        {Ease::OutExpo, "OutExpo"},
        {Ease::InOutExpo, "InOutExpo"},
        {Ease::InCirc, "InCirc"},
        {Ease::OutCirc, "OutCirc"},
        {Ease::InOutCirc, "InOutCirc"},
        {Ease::InElastic, "InElastic"},
        {Ease::OutElastic, "OutElastic"},
        {Ease::InOutElastic, "InOutElastic"},
        {Ease::InBack, "InBack"},
        {Ease::OutBack, "OutBack"},
        {Ease::InOutBack, "InOutBack"},
        {Ease::InBounce, "InBounce"},
        {Ease::OutBounce, "OutBounce"},
        {Ease::InOutBounce, "InOutBounce"},
    };
    return table;
}
} // namespace

const char* Name(Ease ease) {
    for (auto& [value, name] : NameTable())
        if (value == ease)
            return name;
    return "Linear";
}

bool FromName(const char* name, Ease& out) {
    if (!name)
        return false;
    // The match is exact and case-sensitive: "outQuad" is not found.
    for (auto& [value, n] : NameTable())
        if (std::strcmp(n, name) == 0) {
            out = value;
            return true;
        }
    return false;
}

} // namespace Easing

const std::vector<std::pair<Ease, const char*>>* EnumNames<Ease>::Names() {
    // Points at the shared static table, so callers must not free it, and the names listed are the
    // ones FromName accepts.
    return &Easing::NameTable();
}

} // namespace eng
