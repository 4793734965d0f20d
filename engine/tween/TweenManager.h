#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
class Object;

namespace detail {
struct TweenNode;
}

/// Plugs the tween pass into the engine's Tweens phase. Idempotent; the app and the test harness call it, and
/// the first tween made while an engine is current installs it as well. When the last engine with the pass is
/// destroyed, every tween is dropped without callbacks.
void InitTween(Engine& engine);

/// Runs every tween that is not nested in a sequence.
class TweenManager {
public:
    static TweenManager& Get();

    /// One pass: game-time tweens advance by `gameDelta`, real-time ones by `realDelta` (seconds). Tweens
    /// made during the pass (in callbacks) have their first, timeless pass in it as well.
    void Update(float gameDelta, float realDelta);

    /// Tweens that exist (not killed).
    std::size_t ActiveCount() const;
    /// Tweens that exist and are playing.
    std::size_t PlayingCount() const;
    /// Drops every tween without callbacks (shutdown and tests).
    void Clear();

    // Used by Tween and Sequence.
    void Add(const std::shared_ptr<detail::TweenNode>& node);
    int KillTarget(const Object* target, bool complete);
    int KillId(const std::string& id, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;

private:
    TweenManager() = default;
    void Compact();

    std::vector<std::shared_ptr<detail::TweenNode>> nodes;
    int updating = 0;
};

} // namespace eng
