/*
 * Builds a sequence's timeline by editing the node behind the handle. Tween calls first check that
 * the sequence may still be built, then that the tween may join, and only then place it. The end
 * of the timeline and the start of the last tween placed are the shared state that later calls
 * position themselves by. A refused call changes no timeline and still returns the handle, so
 * chains keep working.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenNode.h"
#include "engine/tween/TweenPlayback.h"

#include <algorithm>

namespace eng {

using detail::NodeKind;
using detail::SequenceItem;
using detail::TweenNode;

namespace {

/// The sequence, when it is alive and may still be built (no pass has run yet).
std::shared_ptr<TweenNode> Buildable(const detail::NodeRef& ref, const char* what) {
    auto s = ref.lock();
    if (!s || s->killed)
        return nullptr;
    if (s->started || s->firstPassDone) {
        Log::Warning(std::string("Sequence ") + what +
                     ": the sequence has already started; build it before its first frame");
        return nullptr;
    }
    return s;
}

// Walks from the sequence up through its parents, so it catches an ancestor as well as the
// sequence itself. If A holds B, adding A to B would close a loop of parents and owners.
bool Contains(const TweenNode& outer, const TweenNode* inner) {
    for (const TweenNode* p = &outer; p; p = p->parent)
        if (p == inner)
            return true;
    return false;
}

/// The tween, when it can join this sequence.
std::shared_ptr<TweenNode> Joinable(TweenNode& s, const Tween& tween, const char* what) {
    auto c = tween.Node().lock();
    const char* problem = nullptr;
    if (!c || c->killed)
        problem = "the tween is gone";
    else if (c->parent)
        problem = "the tween is already in a sequence";
    else if (c->started || c->firstPassDone)
        problem = "the tween has already started";
    else if (Contains(s, c.get()))
        problem = "a sequence cannot hold itself";
    if (problem) {
        Log::Warning(std::string("Sequence ") + what + ": " + problem + "; not added");
        return nullptr;
    }
    if (c->Infinite()) {
        Log::Warning(std::string("Sequence ") + what +
                     ": a tween that loops for ever plays one pass in a sequence");
        // Has to happen before Place measures the span, because an endless one would leave the
        // timeline without a usable end.
        c->loops = 1;
    }
    return c;
}

void Resort(TweenNode& s) {
    s.orderByStart.resize(s.items.size());
    for (std::size_t i = 0; i < s.items.size(); ++i)
        s.orderByStart[i] = static_cast<int>(i);
    std::stable_sort(s.orderByStart.begin(), s.orderByStart.end(), [&s](int a, int b) {
        const SequenceItem& x = s.items[static_cast<std::size_t>(a)];
        const SequenceItem& y = s.items[static_cast<std::size_t>(b)];
        return x.start != y.start ? x.start < y.start : x.order < y.order;
    });
}

// The item owns the tween, while the parent link back is a plain pointer. The end is worked out
// before `c` is moved from. Appending 1 s, joining 0.5 s and appending again gives starts 0, 0 and
// 1.
void Place(TweenNode& s, std::shared_ptr<TweenNode> c, double at) {
    if (at < 0.0)
        at = 0.0;
    c->parent = &s;
    const double end = at + c->FullSpan();
    s.items.push_back(SequenceItem{at, std::move(c), {}, s.nextOrder++});
    s.lastStart = at;
    s.sequenceDuration = std::max(s.sequenceDuration, end);
    Resort(s);
}

// Leaves lastStart alone, so a Join after a callback still lines up with the last tween.
void PlaceCallback(TweenNode& s, std::function<void()> fn, double at) {
    if (at < 0.0)
        at = 0.0;
    s.items.push_back(SequenceItem{at, nullptr, std::move(fn), s.nextOrder++});
    s.sequenceDuration = std::max(s.sequenceDuration, at);
    Resort(s);
}

// Moves everything by the same amount, so the sorted order stays valid and no Resort is needed.
void ShiftAll(TweenNode& s, double by) {
    for (auto& item : s.items)
        item.start += by;
    s.lastStart += by;
    s.sequenceDuration += by;
}

} // namespace

Sequence Sequence::Create() {
    return Sequence(detail::NewNode(NodeKind::Sequence, 0.0f, nullptr, nullptr));
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto s = Buildable(node, "Append"))
        if (auto c = Joinable(*s, tween, "Append"))
            Place(*s, std::move(c), s->sequenceDuration);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto s = Buildable(node, "Join"))
        if (auto c = Joinable(*s, tween, "Join"))
            Place(*s, std::move(c), s->lastStart);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (auto s = Buildable(node, "Insert"))
        if (auto c = Joinable(*s, tween, "Insert"))
            Place(*s, std::move(c), atSeconds);
    return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
    if (auto s = Buildable(node, "Prepend"))
        if (auto c = Joinable(*s, tween, "Prepend")) {
            // Shift first, or the new tween would be moved along with the others.
            ShiftAll(*s, c->FullSpan());
            Place(*s, std::move(c), 0.0);
        }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Only the end moves. Append then starts after the gap, while Join still goes to the last
    // tween's start.
    if (auto s = Buildable(node, "AppendInterval"); s && seconds > 0.0f)
        s->sequenceDuration += seconds;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto s = Buildable(node, "PrependInterval"); s && seconds > 0.0f)
        ShiftAll(*s, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto s = Buildable(node, "AppendCallback"); s && fn)
        PlaceCallback(*s, std::move(fn), s->sequenceDuration);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (auto s = Buildable(node, "InsertCallback"); s && fn)
        PlaceCallback(*s, std::move(fn), atSeconds);
    return *this;
}

} // namespace eng
