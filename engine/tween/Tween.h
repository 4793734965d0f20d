#pragma once

#include "engine/core/Coroutine.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Object;
class GameObject;
class Transform;
class RectTransform;

namespace detail {
struct TweenNode;
using NodeRef = std::weak_ptr<TweenNode>;

/// The operations behind Tween and Sequence handles (Tween.cpp). A handle whose tween is gone does nothing.
namespace ops {
enum class Callback { Start, Update, StepComplete, Complete, Kill, Rewind };
void SetEase(const NodeRef& n, Ease ease, float shape, float period, bool shapeGiven);
void SetLoops(const NodeRef& n, int loops, LoopType type);
void SetDelay(const NodeRef& n, float seconds);
void SetUpdate(const NodeRef& n, bool realTime);
void SetAutoKill(const NodeRef& n, bool autoKill);
void SetId(const NodeRef& n, std::string id);
void SetTarget(const NodeRef& n, Object* target);
void SetLink(const NodeRef& n, Object* link);
void SetRelative(const NodeRef& n, bool relative);
void SetSnapping(const NodeRef& n, bool snapping);
void From(const NodeRef& n);
void From(const NodeRef& n, const TweenValue& value);
void SetCallback(const NodeRef& n, Callback which, std::function<void()> fn);
void Kill(const NodeRef& n, bool complete);
void Complete(const NodeRef& n);
void Pause(const NodeRef& n);
void Play(const NodeRef& n);
void Restart(const NodeRef& n, bool includeDelay);
void Rewind(const NodeRef& n);
void PlayBackwards(const NodeRef& n);
void PlayForward(const NodeRef& n);
void Goto(const NodeRef& n, float position, bool andPlay);
bool IsActive(const NodeRef& n);
bool IsPlaying(const NodeRef& n);
bool IsComplete(const NodeRef& n);
bool IsBackwards(const NodeRef& n);
float Elapsed(const NodeRef& n, bool includeLoops);
float Duration(const NodeRef& n, bool includeLoops);
int CompletedLoops(const NodeRef& n);
int Loops(const NodeRef& n);
std::string Id(const NodeRef& n);
} // namespace ops
} // namespace detail

/// The settings and controls shared by tweens and sequences. Setters return the handle for chaining:
///     Tween::Move(transform, to, 0.3f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo).OnComplete(fn);
/// Settings that shape the timeline (delay, loops, ease, From, relative) are meant to be set right after
/// creation, before the tween's first pass.
template <class Self> class TweenControls {
public:
    /// Default: OutQuad for tweens, Linear for sequences and delayed calls.
    Self& SetEase(Ease ease) { return Do(detail::ops::SetEase, ease, 0.0f, 0.0f, false); }
    /// With the Back overshoot (default 1.70158) or the Elastic amplitude (default 1).
    Self& SetEase(Ease ease, float overshootOrAmplitude) {
        return Do(detail::ops::SetEase, ease, overshootOrAmplitude, 0.0f, true);
    }
    /// With the Elastic amplitude and period (in units of the duration).
    Self& SetEase(Ease ease, float amplitude, float period) {
        return Do(detail::ops::SetEase, ease, amplitude, period, true);
    }
    /// `loops` passes (-1, or any value below it, for ever; 0 counts as 1) following each other by `type`.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        return Do(detail::ops::SetLoops, loops, type);
    }
    /// Seconds to wait before the first pass (once, not before every loop; Restart waits again).
    Self& SetDelay(float seconds) { return Do(detail::ops::SetDelay, seconds); }
    /// Runs on real time (ignoring the time scale) when true, on game time otherwise (the default).
    Self& SetUpdate(bool realTime) { return Do(detail::ops::SetUpdate, realTime); }
    /// When false the tween stays after it completes, so it can be restarted or played backwards.
    Self& SetAutoKill(bool autoKill) { return Do(detail::ops::SetAutoKill, autoKill); }
    Self& SetId(std::string id) { return Do(detail::ops::SetId, std::move(id)); }
    /// The object Tween::Kill(target) finds it by; the tween also dies quietly when it is destroyed.
    Self& SetTarget(Object* target) { return Do(detail::ops::SetTarget, target); }
    /// Another object whose destruction kills the tween quietly (the component whose callbacks it runs).
    Self& SetLink(Object* link) { return Do(detail::ops::SetLink, link); }
    /// The end value is an offset from the start value.
    Self& SetRelative(bool relative = true) { return Do(detail::ops::SetRelative, relative); }
    Self& SetSnapping(bool snapping = true) { return Do(detail::ops::SetSnapping, snapping); }
    /// Runs from the given end value to the current one instead.
    Self& From() {
        detail::ops::From(node);
        return Me();
    }
    /// Starts from this value instead of the current one (a float, Vec2 or Color, as the tween's value).
    Self& From(TweenValue value) {
        detail::ops::From(node, value);
        return Me();
    }

    /// Runs once, when the tween starts (after its delay).
    Self& OnStart(std::function<void()> fn) { return On(detail::ops::Callback::Start, std::move(fn)); }
    /// Runs on every pass that moves it.
    Self& OnUpdate(std::function<void()> fn) { return On(detail::ops::Callback::Update, std::move(fn)); }
    /// Runs at the end of every loop.
    Self& OnStepComplete(std::function<void()> fn) {
        return On(detail::ops::Callback::StepComplete, std::move(fn));
    }
    Self& OnComplete(std::function<void()> fn) { return On(detail::ops::Callback::Complete, std::move(fn)); }
    /// Runs when it is killed (also after completing with auto-kill); not when its target was destroyed.
    Self& OnKill(std::function<void()> fn) { return On(detail::ops::Callback::Kill, std::move(fn)); }
    /// Runs when playing backwards reaches the start.
    Self& OnRewind(std::function<void()> fn) { return On(detail::ops::Callback::Rewind, std::move(fn)); }

    /// Ends it (jumping to the end first, with its callbacks, when `complete`).
    void Kill(bool complete = false) const { detail::ops::Kill(node, complete); }
    /// Jumps to the end (OnComplete runs); killed afterwards unless auto-kill is off.
    void Complete() const { detail::ops::Complete(node); }
    void Pause() const { detail::ops::Pause(node); }
    void Play() const { detail::ops::Play(node); }
    /// Back to the start values, then plays forward (waiting for the delay again when `includeDelay`).
    void Restart(bool includeDelay = true) const { detail::ops::Restart(node, includeDelay); }
    /// Back to the start values, paused.
    void Rewind() const { detail::ops::Rewind(node); }
    /// Plays from where it stands back to the start.
    void PlayBackwards() const { detail::ops::PlayBackwards(node); }
    void PlayForward() const { detail::ops::PlayForward(node); }
    /// Jumps to `position` seconds on the whole timeline (loops included, delay excluded).
    void Goto(float position, bool andPlay = false) const { detail::ops::Goto(node, position, andPlay); }

    /// True while the tween exists (until killed; a completed tween with auto-kill off still exists).
    bool IsActive() const { return detail::ops::IsActive(node); }
    bool IsPlaying() const { return detail::ops::IsPlaying(node); }
    bool IsComplete() const { return detail::ops::IsComplete(node); }
    bool IsBackwards() const { return detail::ops::IsBackwards(node); }
    /// Seconds played (of all loops, or of the current one).
    float Elapsed(bool includeLoops = true) const { return detail::ops::Elapsed(node, includeLoops); }
    /// Seconds of one pass, or of all passes (infinity when it loops for ever).
    float Duration(bool includeLoops = true) const { return detail::ops::Duration(node, includeLoops); }
    int CompletedLoops() const { return detail::ops::CompletedLoops(node); }
    int Loops() const { return detail::ops::Loops(node); }
    std::string Id() const { return detail::ops::Id(node); }

    /// A coroutine wait that resumes once the tween has completed or was killed.
    WaitWhile WaitForCompletion() const {
        detail::NodeRef n = node;
        return WaitWhile{[n] { return detail::ops::IsActive(n) && !detail::ops::IsComplete(n); }};
    }

    /// The tween behind the handle (engine internals).
    const detail::NodeRef& Node() const { return node; }

protected:
    TweenControls() = default;
    explicit TweenControls(detail::NodeRef n) : node(std::move(n)) {}

    Self& Me() { return static_cast<Self&>(*this); }
    template <class F, class... A> Self& Do(F f, A&&... args) {
        f(node, std::forward<A>(args)...);
        return Me();
    }
    Self& On(detail::ops::Callback which, std::function<void()> fn) {
        detail::ops::SetCallback(node, which, std::move(fn));
        return Me();
    }

    detail::NodeRef node;
};

/// A handle to one tween. Copies refer to the same tween; an empty or finished handle does nothing.
///
/// Tweens update in the frame loop's Tweens phase, on game time (Time::deltaTime) or real time
/// (unscaledDeltaTime). A new tween starts at the first tween pass after it is created: it takes its start
/// values and applies them, and its clock runs from the next frame. It dies quietly (no callbacks) when its
/// target, or an object it is linked to, is destroyed.
class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::NodeRef n) : TweenControls<Tween>(std::move(n)) {}
    using TweenControls<Tween>::Kill;

    // --- Values through a getter and a setter (no target: give one with SetTarget or SetLink) ---
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                    float duration);
    /// A value from `from` to `to`, handed to `onValue` on every pass.
    static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

    // --- Transforms (the transform is the target) ---
    /// World position.
    static Tween Move(Transform* target, Vec2 to, float duration, bool snapping = false);
    static Tween MoveX(Transform* target, float to, float duration, bool snapping = false);
    static Tween MoveY(Transform* target, float to, float duration, bool snapping = false);
    static Tween LocalMove(Transform* target, Vec2 to, float duration, bool snapping = false);
    static Tween LocalMoveX(Transform* target, float to, float duration, bool snapping = false);
    static Tween LocalMoveY(Transform* target, float to, float duration, bool snapping = false);
    /// A UI rectangle's anchored position.
    static Tween AnchorPos(RectTransform* target, Vec2 to, float duration, bool snapping = false);
    static Tween AnchorPosX(RectTransform* target, float to, float duration, bool snapping = false);
    static Tween AnchorPosY(RectTransform* target, float to, float duration, bool snapping = false);
    /// Local scale, uniform or per axis.
    static Tween Scale(Transform* target, float to, float duration);
    static Tween Scale(Transform* target, Vec2 to, float duration);
    static Tween ScaleX(Transform* target, float to, float duration);
    static Tween ScaleY(Transform* target, float to, float duration);
    /// World z rotation in degrees.
    static Tween Rotate(Transform* target, float toDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* target, float toDegrees, float duration,
                             RotateMode mode = RotateMode::Fast);

    // --- Shakes: around the start value, back to it at the end. `vibrato` is shakes per second,
    // `randomness` (0..180 degrees) how far each direction may stray from straight back. Linear ease. ---
    static Tween ShakePosition(Transform* target, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakePosition(Transform* target, float duration, Vec2 strength, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakeScale(Transform* target, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true,
                            ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakeRotation(Transform* target, float duration, float strength = 90.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakeAnchorPos(RectTransform* target, float duration, float strength = 100.0f,
                                int vibrato = 10, float randomness = 90.0f, bool snapping = false,
                                bool fadeOut = true, ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakeAnchorPos(RectTransform* target, float duration, Vec2 strength, int vibrato = 10,
                                float randomness = 90.0f, bool snapping = false, bool fadeOut = true,
                                ShakeRandomness mode = ShakeRandomness::Full);

    // --- Colours of anything that has one (sprites, images, labels, canvas groups); the target's owner
    // passes its own accessors, and the target is what the tween lives and dies with. ---
    /// The alpha of a colour.
    static Tween Fade(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                      float toAlpha, float duration);
    /// An alpha kept as a float (a canvas group's).
    static Tween Fade(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                      float toAlpha, float duration);
    /// The alpha of the first fadeable component on the object (types registered with FadeTargets).
    static Tween Fade(GameObject* object, float toAlpha, float duration);
    static Tween ToColor(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                         Color to, float duration);

    /// Calls `fn` after `seconds` of game time (real time when `realTime`); a tween, so it can be killed.
    static Tween DelayedCall(float seconds, std::function<void()> fn, bool realTime = false);

    // --- All tweens ---
    /// Kills the tweens whose target is `target` (completing them first when `complete`); returns how many.
    /// Tweens nested in sequences are left to their sequence.
    static int Kill(Object* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(Object* target);
    /// Tweens that exist (not killed, not nested in a sequence).
    static int ActiveCount();
};

} // namespace eng
