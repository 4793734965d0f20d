#pragma once

// Internal to engine/tween: how each kind of tween reads and writes its target.

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/tween/TweenNode.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng::detail {

// --- Arithmetic on tweened values ------------------------------------------------------------------------

inline float Add(float a, float b) {
    return a + b;
}
inline Vec2 Add(Vec2 a, Vec2 b) {
    return a + b;
}
inline Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline float Sub(float a, float b) {
    return a - b;
}
inline Vec2 Sub(Vec2 a, Vec2 b) {
    return a - b;
}
inline Color Sub(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline float Mul(float a, float s) {
    return a * s;
}
inline Vec2 Mul(Vec2 a, float s) {
    return a * s;
}
inline Color Mul(Color a, float s) {
    return {a.r * s, a.g * s, a.b * s, a.a * s};
}
inline float Snap(float a) {
    return std::round(a);
}
inline Vec2 Snap(Vec2 a) {
    return {std::round(a.x), std::round(a.y)};
}
inline Color Snap(Color a) {
    return a;
}

// --- Accessors: where a value lives ----------------------------------------------------------------------
// Each re-resolves its handle on every use: a callback earlier in the same pass may have destroyed the
// target.

template <class V> struct FunctionAccess {
    std::function<V()> get;
    std::function<void(V)> set;
    bool Alive() const { return true; }
    V Get() const { return get(); }
    void Set(V v) const { set(v); }
};

/// The alpha channel of anything with a colour.
struct AlphaAccess {
    std::function<Color()> get;
    std::function<void(Color)> set;
    bool Alive() const { return true; }
    float Get() const { return get().a; }
    void Set(float a) const {
        Color c = get();
        c.a = a;
        set(c);
    }
};

enum class Axis { Both, X, Y };

/// Picks one axis of a Vec2 property (Axis::Both is not used with float accessors).
template <Axis A> float Pick(Vec2 v) {
    return A == Axis::X ? v.x : v.y;
}
template <Axis A> Vec2 Put(Vec2 v, float value) {
    if (A == Axis::X)
        v.x = value;
    else
        v.y = value;
    return v;
}

/// A Vec2 property of a transform (position, local position, local scale), whole or one axis.
template <class T, Vec2 (T::*Getter)() const, void (T::*Setter)(Vec2), Axis A> struct TransformVecAccess {
    Handle<T> target;
    bool Alive() const { return target.Get() != nullptr; }
    auto Get() const {
        T* t = target.Get();
        Vec2 v = t ? (t->*Getter)() : Vec2{};
        if constexpr (A == Axis::Both)
            return v;
        else
            return Pick<A>(v);
    }
    template <class V> void Set(V value) const {
        T* t = target.Get();
        if (!t)
            return;
        if constexpr (A == Axis::Both)
            (t->*Setter)(value);
        else
            (t->*Setter)(Put<A>((t->*Getter)(), value));
    }
};

template <Axis A>
using PositionAccess = TransformVecAccess<Transform, &Transform::position, &Transform::SetPosition, A>;
template <Axis A>
using LocalPositionAccess =
    TransformVecAccess<Transform, &Transform::localPosition, &Transform::SetLocalPosition, A>;
template <Axis A>
using ScaleAccess = TransformVecAccess<Transform, &Transform::localScale, &Transform::SetLocalScale, A>;

/// The anchored position of a UI rectangle, whole or one axis.
template <Axis A> struct AnchoredAccess {
    Handle<RectTransform> target;
    bool Alive() const { return target.Get() != nullptr; }
    auto Get() const {
        RectTransform* t = target.Get();
        Vec2 v = t ? t->anchoredPosition : Vec2{};
        if constexpr (A == Axis::Both)
            return v;
        else
            return Pick<A>(v);
    }
    template <class V> void Set(V value) const {
        RectTransform* t = target.Get();
        if (!t)
            return;
        if constexpr (A == Axis::Both)
            t->SetAnchoredPosition(value);
        else
            t->SetAnchoredPosition(Put<A>(t->anchoredPosition, value));
    }
};

/// Z rotation in degrees, world or local.
template <bool World> struct RotationAccess {
    Handle<Transform> target;
    bool Alive() const { return target.Get() != nullptr; }
    float Get() const {
        Transform* t = target.Get();
        return t ? (World ? t->rotation() : t->localRotation()) : 0.0f;
    }
    void Set(float degrees) const {
        Transform* t = target.Get();
        if (!t)
            return;
        if (World)
            t->SetRotation(degrees);
        else
            t->SetLocalRotation(degrees);
    }
};

// --- Plugins ---------------------------------------------------------------------------------------------

/// The start options of a from-to tween (an explicit start, from-current, relative, snapping), read by the
/// plugin's Startup.
template <class V> class FromToOptions : public TweenPlugin {
public:
    bool SetFrom(const TweenValue& value) override {
        if (const V* v = std::get_if<V>(&value)) {
            from = *v;
            hasFrom = true;
            return true;
        }
        return false;
    }
    void SetFromCurrent() override { fromCurrent = true; }
    void SetRelative(bool value) override { relative = value; }
    void SetSnapping(bool value) override { snapping = value; }

protected:
    V from{};
    bool hasFrom = false;
    bool fromCurrent = false;
    bool relative = false;
    bool snapping = false;
};

/// From a start value to an end value along the eased progress.
template <class V, class Access> class ValuePlugin final : public FromToOptions<V> {
    using FromToOptions<V>::from;
    using FromToOptions<V>::hasFrom;
    using FromToOptions<V>::fromCurrent;
    using FromToOptions<V>::relative;
    using FromToOptions<V>::snapping;

public:
    ValuePlugin(Access a, V endValue) : access(std::move(a)), end(endValue) {}

    bool Startup() override {
        if (!access.Alive())
            return false;
        V current = access.Get();
        start = hasFrom ? from : current;
        if (relative)
            end = Add(start, end);
        if (fromCurrent)
            std::swap(start, end);
        change = Sub(end, start);
        return true;
    }
    void Apply(float t, int cycles) override {
        V v = Add(start, Mul(change, static_cast<float>(cycles) + t));
        access.Set(snapping ? Snap(v) : v);
    }

private:
    Access access;
    V start{};
    V end{};
    V change{};
};

/// A rotation: like a value tween, but the Fast mode takes the short way round.
template <class Access> class RotatePlugin final : public FromToOptions<float> {
public:
    RotatePlugin(Access a, float endDegrees, RotateMode m) : access(std::move(a)), end(endDegrees), mode(m) {}

    bool Startup() override {
        if (!access.Alive())
            return false;
        start = hasFrom ? from : access.Get();
        if (mode == RotateMode::LocalAxisAdd || relative)
            end = start + end;
        if (fromCurrent)
            std::swap(start, end);
        change = end - start;
        if (mode == RotateMode::Fast) {
            change = std::fmod(change, 360.0f);
            if (change > 180.0f)
                change -= 360.0f;
            if (change < -180.0f)
                change += 360.0f;
        }
        return true;
    }
    void Apply(float t, int cycles) override {
        float v = start + change * (static_cast<float>(cycles) + t);
        access.Set(snapping ? std::round(v) : v);
    }

private:
    Access access;
    float start = 0.0f;
    float end = 0.0f;
    float change = 0.0f;
    RotateMode mode;
};

/// The tween module's own random stream for shakes, so shaking never shifts the game's random sequence.
float ShakeRandom01();

struct ShakeSettings {
    float duration = 1.0f;
    Vec2 strength{1.0f, 1.0f};
    int vibrato = 10;
    float randomness = 90.0f;
    bool snapping = false;
    bool fadeOut = true;
    ShakeRandomness mode = ShakeRandomness::Full;
};

/// Offsets (relative to the start value) the shake passes through, evenly spaced in time; the first and last
/// are zero, so a shake begins and ends where the target stood.
std::vector<Vec2> MakeShakePoints(const ShakeSettings& s, bool oneDimensional);

/// Shakes a Vec2 or float property around its start value.
template <class V, class Access> class ShakePlugin final : public TweenPlugin {
public:
    ShakePlugin(Access a, ShakeSettings s) : access(std::move(a)), settings(s) {}

    bool Startup() override {
        if (!access.Alive())
            return false;
        start = access.Get();
        points = MakeShakePoints(settings, std::is_same_v<V, float>);
        return true;
    }
    void Apply(float t, int /*cycles*/) override {
        if (points.size() < 2)
            return;
        float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        float segment = clamped * static_cast<float>(points.size() - 1);
        auto i = static_cast<std::size_t>(segment);
        if (i >= points.size() - 1)
            i = points.size() - 2;
        Vec2 offset = Vec2::Lerp(points[i], points[i + 1], segment - static_cast<float>(i));
        V v;
        if constexpr (std::is_same_v<V, float>)
            v = start + offset.x;
        else
            v = start + offset;
        access.Set(settings.snapping ? Snap(v) : v);
    }
    void SetSnapping(bool value) override { settings.snapping = value; }

private:
    Access access;
    ShakeSettings settings;
    V start{};
    std::vector<Vec2> points;
};

} // namespace eng::detail
