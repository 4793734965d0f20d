#pragma once

// Internal to engine/tween: moving tweens and sequences along their timelines.

#include "engine/tween/TweenNode.h"

#include <functional>
#include <memory>

namespace eng::detail {

/// What a move along the timeline may announce.
enum PlaybackFlags : int {
    kSilent = 0,
    kFireCallbacks = 1, ///< OnStart, OnStepComplete, OnComplete, sequence callbacks (forward moves only)
    kNotifyUpdate = 2,  ///< OnUpdate
};

/// Runs a callback, logging (not passing on) what it throws.
void FireCallback(const std::function<void()>& fn, const char* what);

/// False when the tween's target or a link (or, for a sequence, any nested target) is gone.
bool TargetsAlive(const TweenNode& n);

/// Captures start values (and runs OnStart when asked); false when the target is gone.
bool StartUp(TweenNode& n, int flags);

/// Puts the playhead at `elapsed` (whole timeline, delay excluded) and applies the values, announcing what
/// `flags` allow. Returns false when a target turned out to be gone (the caller kills the tween quietly).
bool SetElapsed(TweenNode& n, double elapsed, int flags);

/// One frame of a tween that is not nested: `dt` seconds of its clock.
void Advance(TweenNode& n, double dt);

/// Marks it killed (OnKill when `notify`). Its memory goes at the manager's next compaction.
void KillNode(TweenNode& n, bool notify);

/// Jumps to the end with callbacks; killed afterwards when auto-kill is on.
void CompleteNode(TweenNode& n);

/// Back to the start values without announcing anything; the sequence callbacks at time 0 are re-armed.
void RewindNode(TweenNode& n);

/// Creates a node and hands it to the manager (installing the tween pass when needed).
std::shared_ptr<TweenNode> NewNode(NodeKind kind, float duration, std::unique_ptr<TweenPlugin> plugin,
                                   Object* target);

} // namespace eng::detail
