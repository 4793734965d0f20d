#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec2.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenOptions.h"

#include <string>
#include <utility>
#include <vector>

namespace eng {

/// What a TweenAnimation animates.
enum class TweenAnimationType {
    Move,      ///< world position (to: x, y)
    LocalMove, ///< local position
    AnchorPos, ///< a UI rectangle's anchored position
    Scale,     ///< local scale per axis
    Rotate,    ///< z rotation in degrees (to.x)
    Fade,      ///< alpha of the first fadeable component on the object (to.x), see FadeTargets
};

/// A tween set up in a scene or prefab: screens show a panel by restarting one and hide it by playing it
/// backwards. The tween is made at Start (autoPlay) or at the first Play/Restart, and is kept after it
/// completes (autoKill off by default) so it can be replayed either way.
class TweenAnimation : public Component {
public:
    TweenAnimation();

    TweenAnimationType animationType = TweenAnimationType::Move;
    /// Start from `from` instead of the current value.
    bool useFrom = false;
    Vec2 from{};
    Vec2 to{};
    /// `to` is an offset from the start value.
    bool relative = false;
    /// Seconds of one pass.
    float duration = 1.0f;
    /// Seconds before the first pass.
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    /// -1 for ever.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool autoPlay = true;
    bool autoKill = false;
    /// Plays on real time (ignoring the time scale).
    bool realTime = false;
    std::string id;

    void Start() override;
    void OnDestroy() override;

    /// Plays forward from where it stands (makes the tween when there is none yet).
    void Play();
    void Pause();
    /// Back to the start and forward again.
    void Restart();
    /// From where it stands back to the start.
    void PlayBackwards();
    void PlayForward();
    void Rewind();
    void Complete();
    void Kill();

    /// The tween (empty until made, and after Kill).
    const Tween& tween() const { return current; }

private:
    /// Makes the tween if there is none; false when there is nothing to animate.
    bool Ensure();

    Tween current;
};

template <class E> struct EnumNames;
template <> struct EnumNames<TweenAnimationType> {
    static const std::vector<std::pair<TweenAnimationType, const char*>>* Names();
};

} // namespace eng
