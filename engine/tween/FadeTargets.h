#pragma once

#include "engine/core/GameObject.h"

#include <functional>
#include <optional>

namespace eng {

/// The component types whose alpha tweens can fade without knowing them: the render and UI modules register
/// theirs (sprite renderer, image, label, canvas group), and Tween::Fade(GameObject*, ...) and the
/// TweenAnimation component find the first one on an object.
///     FadeTargets::Register<CanvasGroup>([](const CanvasGroup& g) { return g.alpha; },
///                                        [](CanvasGroup& g, float a) { g.alpha = a; });
class FadeTargets {
public:
    struct Access {
        /// The component; the tween lives and dies with it.
        Component* target = nullptr;
        std::function<float()> get;
        std::function<void(float)> set;
    };
    using Finder = std::function<std::optional<Access>(GameObject&)>;

    template <class T> static void Register(float (*getAlpha)(const T&), void (*setAlpha)(T&, float)) {
        Add([getAlpha, setAlpha](GameObject& object) -> std::optional<Access> {
            T* c = object.GetComponent<T>();
            if (!c)
                return std::nullopt;
            return Access{c, [c, getAlpha] { return getAlpha(*c); },
                          [c, setAlpha](float a) { setAlpha(*c, a); }};
        });
    }
    /// Adds a finder; finders are asked in registration order.
    static void Add(Finder finder);
    /// The first registered fadeable component on the object, if any.
    static std::optional<Access> Find(GameObject& object);
};

} // namespace eng
