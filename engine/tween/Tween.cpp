/*
 * Implements the operations behind tween handles and the factories that create tweens. A factory
 * checks its arguments, wraps the target in an accessor, puts that into a plugin and hands both to
 * a new node, of which the caller gets only a weak handle. Each operation locks that handle again
 * and does nothing when the tween is gone. Settings that shape the start are refused once the
 * tween has started, and playback controls are refused for a tween nested in a sequence. Bulk
 * operations go to the tween manager.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/FadeTargets.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPlayback.h"
#include "engine/tween/TweenPlugins.h"

#include <cmath>
#include <limits>

namespace eng {

using detail::Axis;
using detail::NodeKind;
using detail::TweenNode;

namespace detail::ops {

namespace {

/// The node, when the handle still refers to a live tween.
std::shared_ptr<TweenNode> Live(const NodeRef& n) {
    // The returned shared pointer keeps the node in memory for the whole operation, even if a
    // callback run on the way kills the tween.
    auto node = n.lock();
    return node && !node->killed ? node : nullptr;
}

/// A live tween that plays on its own (not nested in a sequence).
std::shared_ptr<TweenNode> Own(const NodeRef& n, const char* what) {
    // A nested tween's position is set by its sequence, so moving or pausing it alone would put it
    // out of step with the timeline.
    auto node = Live(n);
    if (node && node->parent) {
        Log::Warning(std::string("Tween ") + what +
                     ": the tween belongs to a sequence; control the sequence");
        return nullptr;
    }
    return node;
}

/// A live tween that has not had its first pass (settings that shape its start).
std::shared_ptr<TweenNode> Unstarted(const NodeRef& n, const char* what) {
    auto node = Live(n);
    if (node && node->started) {
        Log::Warning(std::string("Tween ") + what +
                     ": the tween has already started; set it right after creating it");
        return nullptr;
    }
    return node;
}

} // namespace

void SetEase(const NodeRef& n, Ease ease, float shape, float period, bool shapeGiven) {
    auto node = Live(n);
    if (!node)
        return;
    node->ease = ease;
    // One field serves as overshoot for the Back eases and as amplitude for the others, so the
    // default depends on the ease. OutBack without a shape gets the overshoot default, OutQuad the
    // amplitude default.
    if (!shapeGiven)
        shape = ease == Ease::InBack || ease == Ease::OutBack || ease == Ease::InOutBack
                    ? Easing::kDefaultOvershoot
                    : Easing::kDefaultAmplitude;
    node->easeShape = shape;
    node->easePeriod = period;
}

void SetLoops(const NodeRef& n, int loops, LoopType type) {
    auto node = Live(n);
    if (!node)
        return;
    // The sequence measured this tween's span when it was added; changing the loops now would
    // leave the items after it at the wrong times.
    if (node->parent) {
        Log::Warning("Tween SetLoops: the tween is already in a sequence; set its loops before adding it");
        return;
    }
    // Normalises the count: -5 becomes -1 (for ever), 0 becomes 1, and 3 stays 3.
    node->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    node->loopType = type;
}

void SetDelay(const NodeRef& n, float seconds) {
    if (auto node = Unstarted(n, "SetDelay")) {
        // Refused for the same reason as in SetLoops: the sequence has already laid out its
        // timeline.
        if (node->parent) {
            Log::Warning(
                "Tween SetDelay: the tween is already in a sequence; set its delay before adding it");
            return;
        }
        // Negative delays, and NaN, which fails the comparison, become 0.
        node->delay = seconds > 0.0f ? seconds : 0.0f;
    }
}

void SetUpdate(const NodeRef& n, bool realTime) {
    if (auto node = Live(n))
        node->realTime = realTime;
}

void SetAutoKill(const NodeRef& n, bool autoKill) {
    if (auto node = Live(n))
        node->autoKill = autoKill;
}

void SetId(const NodeRef& n, std::string id) {
    if (auto node = Live(n))
        node->id = std::move(id);
}

void SetTarget(const NodeRef& n, Object* target) {
    auto node = Live(n);
    if (!node)
        return;
    // Replaces the earlier target; null clears it together with the flag. Links are kept apart and
    // are not touched.
    node->target = target;
    node->hasTarget = target != nullptr;
}

void SetLink(const NodeRef& n, Object* link) {
    auto node = Live(n);
    if (!node || !link)
        return;
    // Links add up: a second call ties the tween to one more object instead of replacing the
    // first. Null is ignored, so a link cannot be cleared this way.
    node->links.emplace_back(link);
}

void SetRelative(const NodeRef& n, bool relative) {
    // Sequences and delayed calls have no plugin, so value settings such as this one pass over
    // them without a warning.
    if (auto node = Unstarted(n, "SetRelative"); node && node->plugin)
        node->plugin->SetRelative(relative);
}

void SetSnapping(const NodeRef& n, bool snapping) {
    if (auto node = Live(n); node && node->plugin)
        node->plugin->SetSnapping(snapping);
}

void From(const NodeRef& n) {
    if (auto node = Unstarted(n, "From"); node && node->plugin)
        node->plugin->SetFromCurrent();
}

void From(const NodeRef& n, const TweenValue& value) {
    auto node = Unstarted(n, "From");
    if (!node || !node->plugin)
        return;
    // The plugin decides whether the value fits. A Vec2 given to a float tween, for instance, is
    // reported and the tween keeps its previous start setting.
    if (!node->plugin->SetFrom(value))
        Log::Warning("Tween From: the start value is not of the tween's value type; ignored");
}

void SetCallback(const NodeRef& n, Callback which, std::function<void()> fn) {
    auto node = Live(n);
    if (!node)
        return;
    // There is one slot for each event, so setting a callback again replaces the earlier one
    // instead of adding to it. An empty function clears the slot.
    switch (which) {
    case Callback::Start:
        node->onStart = std::move(fn);
        break;
    case Callback::Update:
        node->onUpdate = std::move(fn);
        break;
    case Callback::StepComplete:
        node->onStepComplete = std::move(fn);
        break;
    case Callback::Complete:
        node->onComplete = std::move(fn);
        break;
    case Callback::Kill:
        node->onKill = std::move(fn);
        break;
    case Callback::Rewind:
        node->onRewind = std::move(fn);
        break;
    }
}

void Kill(const NodeRef& n, bool complete) {
    auto node = Own(n, "Kill");
    if (!node)
        return;
    // Completion comes first, while the node can still apply its end values and run its callbacks.
    if (complete)
        CompleteNode(*node);
    KillNode(*node, true);
}

void Complete(const NodeRef& n) {
    if (auto node = Own(n, "Complete"))
        CompleteNode(*node);
}

void Pause(const NodeRef& n) {
    if (auto node = Own(n, "Pause"))
        node->playing = false;
}

void Play(const NodeRef& n) {
    auto node = Own(n, "Play");
    if (!node)
        return;
    // There is nothing left to play in the current direction: forward at the end, or backwards at
    // the start. Setting the flag would make IsPlaying report movement that cannot happen.
    if (!node->backwards && node->complete)
        return;
    if (node->backwards && node->started && node->elapsed <= 0.0)
        return;
    node->playing = true;
}

void Restart(const NodeRef& n, bool includeDelay) {
    auto node = Own(n, "Restart");
    if (!node)
        return;
    RewindNode(*node);
    // The node may have been killed during the rewind; it must not be set playing again.
    if (node->killed)
        return;
    node->backwards = false;
    node->playing = true;
    // Skipping the delay is done by counting it as already waited. With a delay of 0.5, the
    // counter starts at 0.5 instead of 0.
    node->delayElapsed = includeDelay ? 0.0 : node->delay;
    // Like a new tween: its clock runs again from the next frame.
    node->firstPassDone = false;
}

void Rewind(const NodeRef& n) {
    auto node = Own(n, "Rewind");
    if (!node)
        return;
    RewindNode(*node);
    node->playing = false;
    node->backwards = false;
    // The delay counts from zero again when the tween is next played.
    node->delayElapsed = 0.0;
}

void PlayBackwards(const NodeRef& n) {
    auto node = Own(n, "PlayBackwards");
    if (!node)
        return;
    node->backwards = true;
    // Never started: it already stands at its start.
    node->playing = node->started && node->elapsed > 0.0;
}

void PlayForward(const NodeRef& n) {
    auto node = Own(n, "PlayForward");
    if (!node)
        return;
    // The direction changes even for a completed tween, but such a tween is not set playing
    // because it already stands at its end.
    node->backwards = false;
    if (!node->complete)
        node->playing = true;
}

void Goto(const NodeRef& n, float position, bool andPlay) {
    auto node = Own(n, "Goto");
    if (!node)
        return;
    // A tween must have its start values before it can be placed at a position, so an unstarted
    // one is started here, callbacks included. If it cannot start, it is killed.
    if (!node->started && !StartUp(*node, detail::kFireCallbacks)) {
        KillNode(*node, false);
        return;
    }
    // A start callback may have killed the tween.
    if (node->killed)
        return;
    // The jump counts the delay as served and the first pass as done, since the position is
    // measured after the delay.
    node->delayElapsed = node->delay;
    node->firstPassDone = true;
    double e = position < 0.0f ? 0.0 : position;
    // Three passes of 2 s end at 6, so position 10 becomes 6. An endless tween has no end to clamp
    // to and keeps the position as given.
    if (!node->Infinite())
        e = std::min(e, node->TotalDuration());
    if (!SetElapsed(*node, e, detail::kSilent)) {
        KillNode(*node, false);
        return;
    }
    // A jump that lands on the end leaves the tween stopped even when `andPlay` is true.
    node->playing = andPlay && !node->complete;
}

bool IsActive(const NodeRef& n) {
    return Live(n) != nullptr;
}

bool IsPlaying(const NodeRef& n) {
    auto node = Live(n);
    return node && node->playing;
}

bool IsComplete(const NodeRef& n) {
    auto node = Live(n);
    return node && node->complete;
}

bool IsBackwards(const NodeRef& n) {
    auto node = Live(n);
    return node && node->backwards;
}

float Elapsed(const NodeRef& n, bool includeLoops) {
    auto node = Live(n);
    if (!node)
        return 0.0f;
    if (includeLoops)
        return static_cast<float>(node->elapsed);
    double d = node->PassDuration();
    // Guards the fmod below, which gives NaN for a zero divisor.
    if (d <= 0.0)
        return 0.0f;
    // At the end, elapsed is a whole number of passes and fmod would give 0. A finished tween
    // reports a full pass instead.
    if (node->complete)
        return static_cast<float>(d);
    // With passes of 2 s and 5 s elapsed, the current pass stands at 1 s.
    return static_cast<float>(std::fmod(node->elapsed, d));
}

float Duration(const NodeRef& n, bool includeLoops) {
    auto node = Live(n);
    if (!node)
        return 0.0f;
    return static_cast<float>(includeLoops ? node->TotalDuration() : node->PassDuration());
}

int CompletedLoops(const NodeRef& n) {
    auto node = Live(n);
    return node ? node->completedLoops : 0;
}

// Gives -1 for an endless tween and 0 for a dead handle. SetLoops does not store 0, so the two
// cases stay distinct.
int Loops(const NodeRef& n) {
    auto node = Live(n);
    return node ? node->loops : 0;
}

std::string Id(const NodeRef& n) {
    auto node = Live(n);
    return node ? node->id : std::string();
}

} // namespace detail::ops

namespace {

// The empty handle lets a call chain such as `.SetEase(...).OnComplete(...)` run on harmlessly,
// since each operation finds no live node. The callbacks given in that chain are dropped, so they
// do not run.
Tween Missing(const char* what) {
    Log::Warning(std::string("Tween::") + what + ": no target; nothing to tween");
    return {};
}

// V is named by the caller and must match what the accessor reads and writes: Vec2 for both axes,
// float for a single one. A null target makes a tween that is not bound to an object's lifetime.
template <class V, class Access>
Tween MakeValue(Access access, V to, float duration, Object* target, bool snapping = false) {
    auto plugin = std::make_unique<detail::ValuePlugin<V, Access>>(std::move(access), to);
    if (snapping)
        plugin->SetSnapping(true);
    return Tween(detail::NewNode(NodeKind::Tweener, duration, std::move(plugin), target));
}

// Strength is a Vec2 here even when V is float. The duration goes both to the plugin settings and
// to the node, and the two must agree. Linear ease replaces the default for tweens, so the shake's
// time runs evenly.
template <class V, class Access>
Tween MakeShake(Access access, Object* target, float duration, Vec2 strength, int vibrato, float randomness,
                bool snapping, bool fadeOut, ShakeRandomness mode) {
    detail::ShakeSettings s;
    s.duration = duration;
    s.strength = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.snapping = snapping;
    s.fadeOut = fadeOut;
    s.mode = mode;
    auto plugin = std::make_unique<detail::ShakePlugin<V, Access>>(std::move(access), s);
    return Tween(detail::NewNode(NodeKind::Tweener, duration, std::move(plugin), target))
        .SetEase(Ease::Linear);
}

} // namespace

// No target is set, so the tween does not notice when something the functions capture is
// destroyed. Use SetTarget or SetLink if they capture an object.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    if (!getter || !setter)
        return Missing("To");
    return MakeValue<float>(detail::FunctionAccess<float>{std::move(getter), std::move(setter)}, to, duration,
                            nullptr);
}

Tween Tween::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration) {
    if (!getter || !setter)
        return Missing("To");
    return MakeValue<Vec2>(detail::FunctionAccess<Vec2>{std::move(getter), std::move(setter)}, to, duration,
                           nullptr);
}

Tween Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
    if (!getter || !setter)
        return Missing("To");
    return MakeValue<Color>(detail::FunctionAccess<Color>{std::move(getter), std::move(setter)}, to, duration,
                            nullptr);
}

Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    if (!onValue)
        return Missing("Value");
    // There is nothing to read a current value from, so the getter just returns `from`. The
    // explicit From below then fixes the start value to the same number.
    Tween t = MakeValue<float>(detail::FunctionAccess<float>{[from] { return from; }, std::move(onValue)}, to,
                               duration, nullptr);
    return t.From(TweenValue(from));
}

// World position, unlike LocalMove, which works relative to the parent. The transform serves both
// as the accessor's object and as the tween's target, so destroying it ends the tween before the
// accessor is left with a dangling pointer.
Tween Tween::Move(Transform* target, Vec2 to, float duration, bool snapping) {
    if (!target)
        return Missing("Move");
    return MakeValue<Vec2>(detail::PositionAccess<Axis::Both>{target}, to, duration, target, snapping);
}

Tween Tween::MoveX(Transform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("MoveX");
    return MakeValue<float>(detail::PositionAccess<Axis::X>{target}, to, duration, target, snapping);
}

Tween Tween::MoveY(Transform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("MoveY");
    return MakeValue<float>(detail::PositionAccess<Axis::Y>{target}, to, duration, target, snapping);
}

Tween Tween::LocalMove(Transform* target, Vec2 to, float duration, bool snapping) {
    if (!target)
        return Missing("LocalMove");
    return MakeValue<Vec2>(detail::LocalPositionAccess<Axis::Both>{target}, to, duration, target, snapping);
}

Tween Tween::LocalMoveX(Transform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("LocalMoveX");
    return MakeValue<float>(detail::LocalPositionAccess<Axis::X>{target}, to, duration, target, snapping);
}

Tween Tween::LocalMoveY(Transform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("LocalMoveY");
    return MakeValue<float>(detail::LocalPositionAccess<Axis::Y>{target}, to, duration, target, snapping);
}

// Takes a RectTransform because anchored positions exist only for UI rectangles; the pattern is
// otherwise that of Move.
Tween Tween::AnchorPos(RectTransform* target, Vec2 to, float duration, bool snapping) {
    if (!target)
        return Missing("AnchorPos");
    return MakeValue<Vec2>(detail::AnchoredAccess<Axis::Both>{target}, to, duration, target, snapping);
}

Tween Tween::AnchorPosX(RectTransform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("AnchorPosX");
    return MakeValue<float>(detail::AnchoredAccess<Axis::X>{target}, to, duration, target, snapping);
}

Tween Tween::AnchorPosY(RectTransform* target, float to, float duration, bool snapping) {
    if (!target)
        return Missing("AnchorPosY");
    return MakeValue<float>(detail::AnchoredAccess<Axis::Y>{target}, to, duration, target, snapping);
}

// The null check is left to the Vec2 overload.
Tween Tween::Scale(Transform* target, float to, float duration) {
    return Scale(target, Vec2{to, to}, duration);
}

Tween Tween::Scale(Transform* target, Vec2 to, float duration) {
    if (!target)
        return Missing("Scale");
    return MakeValue<Vec2>(detail::ScaleAccess<Axis::Both>{target}, to, duration, target);
}

Tween Tween::ScaleX(Transform* target, float to, float duration) {
    if (!target)
        return Missing("ScaleX");
    return MakeValue<float>(detail::ScaleAccess<Axis::X>{target}, to, duration, target);
}

Tween Tween::ScaleY(Transform* target, float to, float duration) {
    if (!target)
        return Missing("ScaleY");
    return MakeValue<float>(detail::ScaleAccess<Axis::Y>{target}, to, duration, target);
}

// Uses a plugin of its own instead of MakeValue, because the path to an angle depends on the
// rotate mode. The template argument selects world rotation when true and local rotation when
// false.
Tween Tween::Rotate(Transform* target, float toDegrees, float duration, RotateMode mode) {
    if (!target)
        return Missing("Rotate");
    auto plugin = std::make_unique<detail::RotatePlugin<detail::RotationAccess<true>>>(
        detail::RotationAccess<true>{target}, toDegrees, mode);
    return Tween(detail::NewNode(NodeKind::Tweener, duration, std::move(plugin), target));
}

Tween Tween::LocalRotate(Transform* target, float toDegrees, float duration, RotateMode mode) {
    if (!target)
        return Missing("LocalRotate");
    auto plugin = std::make_unique<detail::RotatePlugin<detail::RotationAccess<false>>>(
        detail::RotationAccess<false>{target}, toDegrees, mode);
    return Tween(detail::NewNode(NodeKind::Tweener, duration, std::move(plugin), target));
}

Tween Tween::ShakePosition(Transform* target, float duration, float strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut, ShakeRandomness mode) {
    return ShakePosition(target, duration, Vec2{strength, strength}, vibrato, randomness, snapping, fadeOut,
                         mode);
}

// Shakes the local position, not the world position that Move drives, so a parent can keep moving
// while the child shakes around its own place.
Tween Tween::ShakePosition(Transform* target, float duration, Vec2 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut, ShakeRandomness mode) {
    if (!target)
        return Missing("ShakePosition");
    return MakeShake<Vec2>(detail::LocalPositionAccess<Axis::Both>{target}, target, duration, strength,
                           vibrato, randomness, snapping, fadeOut, mode);
}

// Snapping is fixed to false, as it is for rotation: whole-number steps would be far too coarse
// for a scale near 1.
Tween Tween::ShakeScale(Transform* target, float duration, float strength, int vibrato, float randomness,
                        bool fadeOut, ShakeRandomness mode) {
    if (!target)
        return Missing("ShakeScale");
    return MakeShake<Vec2>(detail::ScaleAccess<Axis::Both>{target}, target, duration,
                           Vec2{strength, strength}, vibrato, randomness, false, fadeOut, mode);
}

Tween Tween::ShakeRotation(Transform* target, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut, ShakeRandomness mode) {
    if (!target)
        return Missing("ShakeRotation");
    // Rotation has a single value, so V is float, and the strength is copied into both components
    // only to fit the shared settings. The shake acts on local rotation.
    return MakeShake<float>(detail::RotationAccess<false>{target}, target, duration, Vec2{strength, strength},
                            vibrato, randomness, false, fadeOut, mode);
}

Tween Tween::ShakeAnchorPos(RectTransform* target, float duration, float strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut, ShakeRandomness mode) {
    return ShakeAnchorPos(target, duration, Vec2{strength, strength}, vibrato, randomness, snapping, fadeOut,
                          mode);
}

Tween Tween::ShakeAnchorPos(RectTransform* target, float duration, Vec2 strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut, ShakeRandomness mode) {
    if (!target)
        return Missing("ShakeAnchorPos");
    return MakeShake<Vec2>(detail::AnchoredAccess<Axis::Both>{target}, target, duration, strength, vibrato,
                           randomness, snapping, fadeOut, mode);
}

// Only the accessors are required. A null target is accepted and leaves the tween without an
// object to live and die with. The tweened value is a float although the accessors carry a whole
// colour.
Tween Tween::Fade(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                  float toAlpha, float duration) {
    if (!getter || !setter)
        return Missing("Fade");
    return MakeValue<float>(detail::AlphaAccess{std::move(getter), std::move(setter)}, toAlpha, duration,
                            target);
}

Tween Tween::Fade(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                  float toAlpha, float duration) {
    if (!getter || !setter)
        return Missing("Fade");
    return MakeValue<float>(detail::FunctionAccess<float>{std::move(getter), std::move(setter)}, toAlpha,
                            duration, target);
}

Tween Tween::Fade(GameObject* object, float toAlpha, float duration) {
    if (!object)
        return Missing("Fade");
    // Finders are asked in registration order and the first match wins, so an object with two
    // fadeable components fades just one of them.
    auto access = FadeTargets::Find(*object);
    if (!access) {
        Log::Warning("Tween::Fade: '" + object->name + "' has nothing that can fade; nothing to tween");
        return {};
    }
    // The tween's target is the component found, not the GameObject, so that is the object it is
    // tied to. The float accessors select the overload for plain alphas.
    return Fade(access->target, std::move(access->get), std::move(access->set), toAlpha, duration);
}

Tween Tween::ToColor(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                     Color to, float duration) {
    if (!getter || !setter)
        return Missing("ToColor");
    return MakeValue<Color>(detail::FunctionAccess<Color>{std::move(getter), std::move(setter)}, to, duration,
                            target);
}

// A tween with no plugin, so it changes no value and just lets its duration pass. The function
// sits in the completion slot, which means that a later OnComplete on the handle replaces it.
Tween Tween::DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
    auto node = detail::NewNode(NodeKind::Tweener, seconds, nullptr, nullptr);
    node->ease = Ease::Linear;
    node->realTime = realTime;
    node->onComplete = std::move(fn);
    return Tween(node);
}

// The calls from here on cover tweens as a group and need no handle. The manager finds the matches
// and the count it reports is passed straight back.
int Tween::Kill(Object* target, bool complete) {
    return TweenManager::Get().KillTarget(target, complete);
}

int Tween::KillById(const std::string& id, bool complete) {
    return TweenManager::Get().KillId(id, complete);
}

int Tween::KillAll(bool complete) {
    return TweenManager::Get().KillAll(complete);
}

bool Tween::IsTweening(Object* target) {
    return TweenManager::Get().IsTweening(target);
}

int Tween::ActiveCount() {
    return static_cast<int>(TweenManager::Get().ActiveCount());
}

} // namespace eng
