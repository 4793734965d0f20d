#pragma once

#include "engine/tween/Tween.h"

namespace eng {

/// Tweens and callbacks placed on one timeline and played as one tween:
///     Sequence::Create().Append(Tween::Fade(...)).Join(Tween::AnchorPosY(...)).OnComplete(fn).SetLink(this);
/// A tween added to a sequence is played by it from then on (its own clock, Play/Pause and auto-kill no
/// longer apply); add tweens before the sequence's first pass. The sequence plays its timeline by position,
/// so time left over when one step ends carries into the next and chains lose nothing at frame boundaries; a
/// nested tween takes its start values when the playhead first reaches it. Nested tweens that loop for ever
/// play one pass. Callbacks run when the playhead passes them going forward. Default ease: Linear.
/// The whole sequence dies quietly when the target of any tween in it is destroyed.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(detail::NodeRef n) : TweenControls<Sequence>(std::move(n)) {}

    static Sequence Create();

    /// At the end of the timeline.
    Sequence& Append(const Tween& tween);
    /// At the start of the item added last, so both play together.
    Sequence& Join(const Tween& tween);
    /// At `atSeconds` from the start.
    Sequence& Insert(float atSeconds, const Tween& tween);
    /// At the start, moving everything else later by its length.
    Sequence& Prepend(const Tween& tween);
    /// An empty stretch at the end.
    Sequence& AppendInterval(float seconds);
    /// An empty stretch at the start, moving everything later.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

    /// The same sequence as a Tween handle (to keep in a Tween field or nest in another sequence).
    operator Tween() const { return Tween(node); }
};

} // namespace eng
