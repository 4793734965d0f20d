/*
 * Builds one tween from the component's registered fields and passes playback calls on to it.
 * Start, Play, Restart, PlayForward and Complete go through Ensure, which makes the tween when
 * none is active; Pause, PlayBackwards and Rewind use the held handle as it is. The fields are
 * read only while the tween is being built, so a later change to them has no effect until that
 * tween is gone, for example after Kill.
 */
#include "engine/tween/TweenAnimation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/FadeTargets.h"

namespace eng {

const std::vector<std::pair<TweenAnimationType, const char*>>* EnumNames<TweenAnimationType>::Names() {
    static const std::vector<std::pair<TweenAnimationType, const char*>> names = {
        {TweenAnimationType::Move, "Move"},           {TweenAnimationType::LocalMove, "LocalMove"},
        {TweenAnimationType::AnchorPos, "AnchorPos"}, {TweenAnimationType::Scale, "Scale"},
        {TweenAnimationType::Rotate, "Rotate"},       {TweenAnimationType::Fade, "Fade"},
    };
    return &names;
}

namespace {
// The constant exists for its initializer, which registers the component during static
// initialization.
const bool registered = RegisterComponent<TweenAnimation>("TweenAnimation")
                            .Field("animationType", &TweenAnimation::animationType)
                            .Field("useFrom", &TweenAnimation::useFrom)
                            .Field("from", &TweenAnimation::from)
                            .Field("to", &TweenAnimation::to)
                            .Field("relative", &TweenAnimation::relative)
                            .Field("duration", &TweenAnimation::duration)
                            .Field("delay", &TweenAnimation::delay)
                            .Field("ease", &TweenAnimation::ease)
                            .Field("loops", &TweenAnimation::loops)
                            .Field("loopType", &TweenAnimation::loopType)
                            .Field("autoPlay", &TweenAnimation::autoPlay)
                            .Field("autoKill", &TweenAnimation::autoKill)
                            .Field("realTime", &TweenAnimation::realTime)
                            .Field("id", &TweenAnimation::id)
                            .Done();
} // namespace

TweenAnimation::TweenAnimation() {
    // TweenManager advances the tween, so the component needs no update of its own.
    receivesUpdates = false;
}

void TweenAnimation::Start() {
    // Making the tween is enough to play it: a new node has `playing` set and joins the manager's
    // list.
    if (autoPlay)
        Ensure();
}

void TweenAnimation::OnDestroy() {
    current.Kill();
    current = Tween();
}

bool TweenAnimation::Ensure() {
    if (current.IsActive())
        return true;
    Transform* t = transform();
    if (!t)
        return false;
    Tween made;
    switch (animationType) {
    case TweenAnimationType::Move:
        made = Tween::Move(t, to, duration);
        if (useFrom)
            made.From(TweenValue(from));
        break;
    case TweenAnimationType::LocalMove:
        made = Tween::LocalMove(t, to, duration);
        if (useFrom)
            made.From(TweenValue(from));
        break;
    case TweenAnimationType::AnchorPos: {
        auto* rect = dynamic_cast<RectTransform*>(t);
        // Returning before `current` is assigned leaves no tween behind, so the next Play tries
        // again and repeats the warning.
        if (!rect) {
            Log::Warning("TweenAnimation on '" + name() + "': AnchorPos needs a UI object; nothing animated");
            return false;
        }
        made = Tween::AnchorPos(rect, to, duration);
        if (useFrom)
            made.From(TweenValue(from));
        break;
    }
    case TweenAnimationType::Scale:
        made = Tween::Scale(t, to, duration);
        if (useFrom)
            made.From(TweenValue(from));
        break;
    case TweenAnimationType::Rotate:
        // FastBeyond360 keeps whole turns: going from 0 to 720 spins twice, where Fast would take
        // the shortest way and not move.
        made = Tween::LocalRotate(t, to.x, duration, RotateMode::FastBeyond360);
        if (useFrom)
            made.From(TweenValue(from.x));
        break;
    case TweenAnimationType::Fade: {
        auto access = gameObject() ? FadeTargets::Find(*gameObject()) : std::nullopt;
        if (!access) {
            Log::Warning("TweenAnimation on '" + name() +
                         "': nothing on the object can fade; nothing animated");
            return false;
        }
        made = Tween::Fade(access->target, std::move(access->get), std::move(access->set), to.x, duration);
        if (useFrom)
            made.From(TweenValue(from.x));
        break;
    }
    }
    // The offset counts from the start value, so with useFrom, a `from.x` of 10 and a `to.x` of 5
    // end at 15.
    if (relative)
        made.SetRelative(true);
    // The link ties the tween to this component as well as to its target, so it ends quietly if
    // the component alone is destroyed.
    made.SetEase(ease)
        .SetLoops(loops, loopType)
        .SetDelay(delay)
        .SetAutoKill(autoKill)
        .SetUpdate(realTime)
        .SetLink(this);
    if (!id.empty())
        made.SetId(id);
    current = made;
    return current.IsActive();
}

void TweenAnimation::Play() {
    if (Ensure())
        current.Play();
}

void TweenAnimation::Pause() {
    current.Pause();
}

void TweenAnimation::Restart() {
    if (Ensure())
        current.Restart();
}

void TweenAnimation::PlayBackwards() {
    // Without Ensure, since a tween made here would stand at its start with nothing to play back.
    current.PlayBackwards();
}

void TweenAnimation::PlayForward() {
    if (Ensure())
        current.PlayForward();
}

void TweenAnimation::Rewind() {
    current.Rewind();
}

void TweenAnimation::Complete() {
    // May make the tween just to jump to its end; with endless loops, CompleteNode stops at the
    // end of the current pass.
    if (Ensure())
        current.Complete();
}

void TweenAnimation::Kill() {
    current.Kill();
    // Dropping the handle makes tween() empty, and the next Play builds afresh from the current
    // fields.
    current = Tween();
}

} // namespace eng
