#include "engine/tween/TweenPlayback.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace eng::detail {

namespace {

/// Float deltas of a frame add up to a hair under a duration; that close counts as there.
constexpr double kEndTolerance = 1e-6;

struct PassPosition {
    long long loop = 0;
    /// Seconds into that pass (0..pass duration).
    double local = 0.0;
};

PassPosition Locate(const TweenNode& n, double elapsed) {
    const double d = n.PassDuration();
    if (d <= 0.0)
        return {n.Infinite() ? 0 : n.loops - 1, 0.0};
    auto k = static_cast<long long>(std::floor(elapsed / d));
    double local = elapsed - static_cast<double>(k) * d;
    if (!n.Infinite() && k >= n.loops) {
        k = n.loops - 1;
        local = d;
    }
    if (k < 0) {
        k = 0;
        local = 0.0;
    }
    return {k, local};
}

int CompletedAt(const TweenNode& n, double elapsed) {
    if (!n.Infinite() && elapsed >= n.TotalDuration() - 1e-12)
        return n.loops;
    const double d = n.PassDuration();
    if (d <= 0.0)
        return 0;
    double k = std::floor(elapsed / d);
    return k > 1e9 ? 1000000000 : static_cast<int>(k);
}

bool OddYoyo(const TweenNode& n, long long loop) {
    return n.loopType == LoopType::Yoyo && (loop % 2) == 1;
}

bool OwnTargetsAlive(const TweenNode& n) {
    if (n.hasTarget && !n.target.Get())
        return false;
    for (const auto& l : n.links)
        if (!l.Get())
            return false;
    return true;
}

void RenderTweener(TweenNode& n) {
    if (!n.plugin)
        return;
    const PassPosition p = Locate(n, n.elapsed);
    float t = n.duration > 0.0f ? static_cast<float>(p.local / n.duration) : 1.0f;
    if (OddYoyo(n, p.loop))
        t = 1.0f - t;
    const float eased = Easing::Evaluate(n.ease, t, n.easeShape, n.easePeriod);
    const int cycles = n.loopType == LoopType::Incremental ? static_cast<int>(p.loop) : 0;
    n.plugin->Apply(eased, cycles);
}

bool GotoNested(TweenNode& c, double t, int flags);

/// Moves a sequence's playhead within one pass, from where it stands to `to` (seconds into the pass), and
/// brings every nested tween whose span the move touches to its matching position, in start order going
/// forward and the reverse going backward.
bool MoveLocal(TweenNode& s, double to, int flags) {
    const double from = s.localPosition;
    if (to >= from) {
        for (int index : s.orderByStart) {
            // By index: a nested callback may add nothing (the sequence has started) but may kill it.
            SequenceItem& item = s.items[static_cast<std::size_t>(index)];
            if (item.node) {
                const double end = item.start + item.node->FullSpan();
                if (end < from || item.start > to)
                    continue;
                if (!GotoNested(*item.node, to - item.start, flags))
                    return false;
            } else if (item.callback && (flags & kFireCallbacks) && item.start > from && item.start <= to) {
                FireCallback(item.callback, "sequence callback");
            }
            if (s.killed)
                return true;
        }
    } else {
        for (auto it = s.orderByStart.rbegin(); it != s.orderByStart.rend(); ++it) {
            SequenceItem& item = s.items[static_cast<std::size_t>(*it)];
            if (!item.node)
                continue;
            const double end = item.start + item.node->FullSpan();
            if (item.start > from || end < to)
                continue;
            if (!GotoNested(*item.node, std::max(0.0, to - item.start), kSilent))
                return false;
        }
    }
    s.localPosition = to;
    return true;
}

/// Re-arms the callbacks at time 0 of a sequence (and of the sequences inside it) after a rewind.
void ClearPassMarkers(TweenNode& s) {
    if (s.kind != NodeKind::Sequence)
        return;
    s.localPosition = -1.0;
    for (auto& item : s.items)
        if (item.node)
            ClearPassMarkers(*item.node);
}

bool MoveSequence(TweenNode& s, double oldElapsed, double newElapsed, int flags) {
    const double d = s.sequenceDuration;
    if (d <= 0.0) {
        // Everything sits at time 0: visit it once per pass from the start.
        if (s.localPosition < 0.0 && newElapsed >= oldElapsed)
            return MoveLocal(s, 0.0, flags);
        return true;
    }
    auto space = [&](PassPosition p) {
        double local = OddYoyo(s, p.loop) ? d - p.local : p.local;
        if (s.ease != Ease::Linear)
            local = static_cast<double>(
                        Easing::Evaluate(s.ease, static_cast<float>(local / d), s.easeShape, s.easePeriod)) *
                    d;
        return local;
    };
    const PassPosition a = Locate(s, oldElapsed);
    const PassPosition b = Locate(s, newElapsed);
    if (a.loop == b.loop)
        return MoveLocal(s, space(b), newElapsed >= oldElapsed ? flags : kSilent);

    if (b.loop > a.loop) {
        // Finish each pass crossed, then start the next from its beginning (Restart, Incremental) or from
        // where the last one ended (Yoyo). Passes skipped whole in one frame are not replayed.
        long long first = std::max(a.loop, b.loop - 2);
        for (long long k = first; k < b.loop; ++k) {
            if (!MoveLocal(s, OddYoyo(s, k) ? 0.0 : d, flags))
                return false;
            if (s.killed)
                return true;
            // The pass's end is announced before the next pass's callbacks at time 0.
            if ((flags & kFireCallbacks) && s.completedLoops < k + 1) {
                s.completedLoops = static_cast<int>(k + 1);
                FireCallback(s.onStepComplete, "OnStepComplete");
                if (s.killed)
                    return true;
            }
            if (s.loopType != LoopType::Yoyo) {
                if (!MoveLocal(s, 0.0, kSilent))
                    return false;
                ClearPassMarkers(s);
            }
        }
        return MoveLocal(s, space(b), flags);
    }
    // Going back across passes: every pass has the same layout, so only the position within it matters.
    return MoveLocal(s, space(b), kSilent);
}

bool GotoNested(TweenNode& c, double t, int flags) {
    const double span = c.FullSpan();
    if (t > span)
        t = span;
    double e = t - c.delay;
    if (e < 0.0) {
        if (!c.started)
            return true;
        e = 0.0;
    }
    if (!c.started && !StartUp(c, flags))
        return false;
    const double total = c.TotalDuration();
    if (e > total - kEndTolerance)
        e = total;
    return SetElapsed(c, e, flags);
}

} // namespace

double TweenNode::TotalDuration() const {
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return PassDuration() * static_cast<double>(loops);
}

void FireCallback(const std::function<void()>& fn, const char* what) {
    if (!fn)
        return;
    // Copy: the callback may replace itself (OnComplete(...) inside OnComplete) while it runs.
    auto copy = fn;
    try {
        copy();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), std::string("tween ") + what);
    } catch (...) {
        Log::Exception("unknown exception", std::string("tween ") + what);
    }
}

bool TargetsAlive(const TweenNode& n) {
    if (!OwnTargetsAlive(n))
        return false;
    if (n.kind == NodeKind::Sequence)
        for (const auto& item : n.items)
            if (item.node && !TargetsAlive(*item.node))
                return false;
    return true;
}

bool StartUp(TweenNode& n, int flags) {
    if (n.started)
        return true;
    if (!OwnTargetsAlive(n))
        return false;
    if (n.plugin && !n.plugin->Startup())
        return false;
    n.started = true;
    if (flags & kFireCallbacks)
        FireCallback(n.onStart, "OnStart");
    return true;
}

bool SetElapsed(TweenNode& n, double elapsed, int flags) {
    const double old = n.elapsed;
    n.elapsed = elapsed;
    if (n.kind == NodeKind::Tweener) {
        if (!OwnTargetsAlive(n))
            return false;
        RenderTweener(n);
    } else if (!MoveSequence(n, old, elapsed, flags)) {
        return false;
    }
    if (n.killed)
        return true;

    if (flags & kNotifyUpdate) {
        FireCallback(n.onUpdate, "OnUpdate");
        if (n.killed)
            return true;
    }
    const int completed = CompletedAt(n, elapsed);
    const bool atEnd = !n.Infinite() && elapsed >= n.TotalDuration();
    if (elapsed >= old) {
        if (flags & kFireCallbacks) {
            while (n.completedLoops < completed) {
                ++n.completedLoops;
                FireCallback(n.onStepComplete, "OnStepComplete");
                if (n.killed)
                    return true;
            }
        } else {
            n.completedLoops = completed;
        }
        if (atEnd && !n.complete) {
            n.complete = true;
            if (flags & kFireCallbacks)
                FireCallback(n.onComplete, "OnComplete");
        }
    } else {
        n.completedLoops = completed;
        if (!atEnd)
            n.complete = false;
    }
    return true;
}

void Advance(TweenNode& n, double dt) {
    if (n.killed || !n.playing || n.parent)
        return;
    if (!TargetsAlive(n)) {
        KillNode(n, false);
        return;
    }
    if (!n.firstPassDone) {
        // The pass right after creation (or a restart) starts the tween without giving it time: the frame it
        // was made in has already gone by.
        n.firstPassDone = true;
        dt = 0.0;
    } else if (dt <= 0.0) {
        return;
    }

    if (!n.backwards) {
        if (n.delayElapsed < n.delay) {
            n.delayElapsed += dt;
            if (n.delayElapsed < n.delay - 1e-9)
                return;
            // The part of the frame after the delay counts towards the tween.
            dt = n.delayElapsed - n.delay;
            n.delayElapsed = n.delay;
        }
        if (!n.started) {
            if (!StartUp(n, kFireCallbacks)) {
                KillNode(n, false);
                return;
            }
            if (n.killed)
                return;
        }
        double e = n.elapsed + dt;
        if (!n.Infinite() && e > n.TotalDuration() - kEndTolerance)
            e = n.TotalDuration();
        if (!SetElapsed(n, e, kFireCallbacks | kNotifyUpdate)) {
            KillNode(n, false);
            return;
        }
        if (n.killed)
            return;
        if (n.complete) {
            if (n.autoKill)
                KillNode(n, true);
            else
                n.playing = false;
        }
    } else {
        double e = n.elapsed - dt;
        if (e < 1e-9)
            e = 0.0;
        if (!SetElapsed(n, e, kNotifyUpdate)) {
            KillNode(n, false);
            return;
        }
        if (n.killed)
            return;
        if (e <= 0.0) {
            n.playing = false;
            FireCallback(n.onRewind, "OnRewind");
        }
    }
}

void KillNode(TweenNode& n, bool notify) {
    if (n.killed)
        return;
    n.killed = true;
    n.playing = false;
    if (notify)
        FireCallback(n.onKill, "OnKill");
}

void CompleteNode(TweenNode& n) {
    if (n.killed || n.parent)
        return;
    if (!TargetsAlive(n)) {
        KillNode(n, false);
        return;
    }
    if (!n.started) {
        if (!StartUp(n, kFireCallbacks)) {
            KillNode(n, false);
            return;
        }
        if (n.killed)
            return;
    }
    n.delayElapsed = n.delay;
    n.backwards = false;
    if (n.Infinite()) {
        // A tween without end completes at the end of the pass it is in.
        const double d = n.PassDuration();
        const double e = d > 0.0 ? (std::floor(n.elapsed / d) + 1.0) * d : 0.0;
        if (!SetElapsed(n, e, kFireCallbacks | kNotifyUpdate)) {
            KillNode(n, false);
            return;
        }
        if (n.killed)
            return;
        n.complete = true;
        FireCallback(n.onComplete, "OnComplete");
    } else if (!SetElapsed(n, n.TotalDuration(), kFireCallbacks | kNotifyUpdate)) {
        KillNode(n, false);
        return;
    }
    if (n.killed)
        return;
    if (n.autoKill)
        KillNode(n, true);
    else
        n.playing = false;
}

void RewindNode(TweenNode& n) {
    if (!n.started)
        return;
    if (!SetElapsed(n, 0.0, kSilent)) {
        KillNode(n, false);
        return;
    }
    ClearPassMarkers(n);
    n.completedLoops = 0;
    n.complete = false;
}

std::shared_ptr<TweenNode> NewNode(NodeKind kind, float duration, std::unique_ptr<TweenPlugin> plugin,
                                   Object* target) {
    static std::uint64_t serial = 0;
    auto n = std::make_shared<TweenNode>();
    n->kind = kind;
    n->serial = ++serial;
    n->duration = duration > 0.0f ? duration : 0.0f;
    n->plugin = std::move(plugin);
    if (target) {
        n->target = target;
        n->hasTarget = true;
    }
    if (kind == NodeKind::Sequence)
        n->ease = Ease::Linear;
    TweenManager::Get().Add(n);
    return n;
}

} // namespace eng::detail
