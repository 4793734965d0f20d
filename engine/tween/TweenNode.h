#pragma once

// Internal to engine/tween: the state of one tween or sequence. Game code uses Tween and Sequence.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::detail {

/// Writes a tween's value into its target.
class TweenPlugin {
public:
    virtual ~TweenPlugin() = default;
    /// Captures the start values; false when the target is gone.
    virtual bool Startup() = 0;
    /// Applies eased progress `t` (0..1, may overshoot) after `cycles` completed incremental passes.
    virtual void Apply(float t, int cycles) = 0;
    /// Sets an explicit start value; false when the type does not fit this tween.
    virtual bool SetFrom(const TweenValue&) { return false; }
    /// Swaps start and end at startup: the tween runs from the given value to the current one.
    virtual void SetFromCurrent() {}
    /// The end value is an offset from the start value.
    virtual void SetRelative(bool) {}
    /// Rounds the written values to whole numbers.
    virtual void SetSnapping(bool) {}
};

struct TweenNode;

struct SequenceItem {
    /// Start time within one pass of the sequence, in seconds.
    double start = 0.0;
    /// The nested tween or sequence, or null for a callback.
    std::shared_ptr<TweenNode> node;
    std::function<void()> callback;
    /// Insertion order, to keep items at the same time in the order they were added.
    int order = 0;
};

enum class NodeKind { Tweener, Sequence };

struct TweenNode {
    NodeKind kind = NodeKind::Tweener;
    std::uint64_t serial = 0;

    Handle<Object> target;
    bool hasTarget = false;
    /// Objects whose destruction kills the tween quietly (besides the target).
    std::vector<Handle<Object>> links;
    std::string id;

    // Settings.
    float duration = 0.0f;
    float delay = 0.0f;
    /// -1: for ever.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float easeShape = Easing::kDefaultOvershoot;
    float easePeriod = 0.0f;
    bool realTime = false;
    bool autoKill = true;

    // Play state.
    bool playing = true;
    bool backwards = false;
    bool started = false;
    bool complete = false;
    bool killed = false;
    /// Set once the tween has had its first pass; until then it gets no time (see TweenManager).
    bool firstPassDone = false;
    double delayElapsed = 0.0;
    /// Position on the whole timeline (all passes, delay excluded), in seconds.
    double elapsed = 0.0;
    int completedLoops = 0;

    /// Set when the tween lives inside a sequence (the sequence drives it).
    TweenNode* parent = nullptr;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill, onRewind;

    std::unique_ptr<TweenPlugin> plugin;

    // Sequence only.
    std::vector<SequenceItem> items;
    /// Items sorted by start time (then insertion order), for forward passes.
    std::vector<int> orderByStart;
    /// Length of one pass.
    double sequenceDuration = 0.0;
    /// Start of the item added last (where Join puts the next one).
    double lastStart = 0.0;
    int nextOrder = 0;
    /// Where the playhead stood within the current pass; -1 before the pass has begun.
    double localPosition = -1.0;

    bool Infinite() const { return loops < 0; }
    /// One pass: the tween's duration or the sequence's length.
    double PassDuration() const { return kind == NodeKind::Sequence ? sequenceDuration : duration; }
    /// All passes (infinity when it loops for ever).
    double TotalDuration() const;
    /// Delay plus all passes: the span it takes inside a sequence.
    double FullSpan() const { return delay + TotalDuration(); }
};

} // namespace eng::detail
