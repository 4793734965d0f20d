/*
 * Exercises single tweens through whole engine frames: making them, stepping the engine and
 * reading the target or counting callbacks. A new tween's first pass applies the start value and
 * adds no time, so five frames of 0.25 s play one second. Frame lengths are mostly binary
 * fractions, which keeps many sums exact enough for equality checks. Handles, targets, clocks and
 * the list of active tweens are all tested for how they outlast or end one another, and tests that
 * expect the list to be empty count it at the end.
 */
#include "TweenFixture.h"

#include "engine/math/Mathf.h"
#include "engine/tween/FadeTargets.h"

#include <cmath>

using namespace eng;
using tweentest::TweenTest;

namespace {

using Tweens = TweenTest;

TEST_F(Tweens, StartAtTheFirstPassThenReachTheTargetOverTheDuration) {
    Transform* t = MakeTransform("hand");
    int completes = 0;
    Tween tween = Tween::Move(t, {10.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    EXPECT_TRUE(tween.IsActive());
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        engine->Step(0.25);
        xs.push_back(t->position().x);
    }
    // The leading 0 is the pass without time. The sixth frame runs after the end and shows that
    // the value stays and completion is not repeated.
    EXPECT_EQ((std::vector<float>{0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 10.0f}), xs);
    EXPECT_EQ(1, completes);
    EXPECT_FALSE(tween.IsActive()) << "auto-kill is on by default";
}

// One loop setting with its expected course. For an endless tween activeAtEnd is true, and the
// test then expects no completion at all.
struct LoopCase {
    LoopType type;
    int loops;
    // x after 0.25, 1.25, 2.25, 3.0 and 3.5 seconds of a 1-second pass from 0 to 1
    std::vector<float> expected;
    int stepCompletes;
    bool activeAtEnd;
};

TEST_F(Tweens, LoopTypesFollowTheirPassesAndCountThem) {
    // At 1.25 s the types differ: Restart is again at 0.25, Yoyo is on its way back at 0.75, and
    // Incremental adds the finished pass for 1.25. At 3.0 s the endless Restart already shows the
    // start of pass four (0), while the one with three loops rests at its end (1).
    const LoopCase cases[] = {
        {LoopType::Restart, 3, {0.25f, 0.25f, 0.25f, 1.0f, 1.0f}, 3, false},
        {LoopType::Yoyo, 3, {0.25f, 0.75f, 0.25f, 1.0f, 1.0f}, 3, false},
        {LoopType::Incremental, 3, {0.25f, 1.25f, 2.25f, 3.0f, 3.0f}, 3, false},
        // Loop counts as the stage templates give them: -1 or below moves for ever, 0 and 1 make one pass.
        {LoopType::Yoyo, -1, {0.25f, 0.75f, 0.25f, 1.0f, 0.5f}, 3, true},
        {LoopType::Restart, -7, {0.25f, 0.25f, 0.25f, 0.0f, 0.5f}, 3, true},
        {LoopType::Yoyo, 0, {0.25f, 1.0f, 1.0f, 1.0f, 1.0f}, 1, false},
        {LoopType::Restart, 1, {0.25f, 1.0f, 1.0f, 1.0f, 1.0f}, 1, false},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(std::string(c.type == LoopType::Restart ? "Restart"
                                 : c.type == LoopType::Yoyo  ? "Yoyo"
                                                             : "Incremental") +
                     " x" + std::to_string(c.loops));
        Transform* t = MakeTransform();
        int steps = 0, completes = 0;
        Tween tween = Tween::LocalMoveX(t, 1.0f, 1.0f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnStepComplete([&] { ++steps; })
                          .OnComplete([&] { ++completes; });
        engine->Step(0.25); // the first pass: start values, no time yet
        std::vector<float> seen;
        // Running totals of 1, 5, 9, 12 and 14 frames, that is 0.25, 1.25, 2.25, 3.0 and 3.5 s.
        for (int frames : {1, 4, 4, 3, 2}) {
            Run(frames, 0.25);
            seen.push_back(t->localPosition().x);
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(c.expected[i], seen[i], 1e-5) << "sample " << i;
        EXPECT_EQ(c.stepCompletes, steps);
        EXPECT_EQ(c.activeAtEnd ? 0 : 1, completes);
        EXPECT_EQ(c.activeAtEnd, tween.IsActive());
        // The endless tweens hold callbacks that refer to this iteration's counters, so they must
        // not outlive it. For finished ones the call does nothing.
        tween.Kill();
    }
}

TEST_F(Tweens, RealTimeTweensRunWhileTheGameIsPausedGameTimeOnesStandStill) {
    Transform* hand = MakeTransform("hand");
    Transform* obstacle = MakeTransform("obstacle");
    Tween::LocalMoveX(hand, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tween::LocalMoveX(obstacle, 1.0f, 1.0f).SetEase(Ease::Linear);
    Time::SetTimeScale(0.0f);
    // Two of the three frames count, so the real-time tween is at 0.5 s; the other has had its
    // passes but no time.
    Run(3, 0.25);
    EXPECT_FLOAT_EQ(0.5f, hand->localPosition().x);
    EXPECT_FLOAT_EQ(0.0f, obstacle->localPosition().x);
    Time::SetTimeScale(0.5f);
    // Both clocks now run: 0.5 s of real time completes the hand's second, and at half speed it is
    // 0.25 s for the obstacle.
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(1.0f, hand->localPosition().x);
    EXPECT_FLOAT_EQ(0.25f, obstacle->localPosition().x);
}

TEST_F(Tweens, DieQuietlyWhenTheTargetOrALinkedObjectIsDestroyed) {
    LogCapture log;
    Transform* target = MakeTransform("toast");
    GameObject* overlay = GameObject::Create("Loading");
    int calls = 0;
    auto count = [&calls] { ++calls; };
    // The three callbacks share one counter, so a single late call of whichever kind changes the
    // total.
    Tween onTarget = Tween::Move(target, {5.0f, 5.0f}, 1.0f).OnUpdate(count).OnComplete(count).OnKill(count);
    float bar = 0.0f;
    // A value tween has only a setter and no object of its own; the link ties its life to the
    // overlay.
    Tween linked = Tween::Value(0.0f, 1.0f, 1.0f, [&bar](float v) { bar = v; }).SetLink(overlay->transform());
    Run(2, 0.25);
    // Taken after two frames, as the updates up to here are legitimate. Only calls made after the
    // destruction matter.
    const int before = calls;
    const float barBefore = bar;

    DestroyImmediate(target->gameObject());
    DestroyImmediate(overlay);
    // Objects go first and frames follow, because the tweens have to find out about the loss in
    // their own pass.
    Run(3, 0.25);
    EXPECT_EQ(before, calls) << "no update, completion or kill callback for a tween whose target is gone";
    EXPECT_EQ(barBefore, bar);
    EXPECT_FALSE(onTarget.IsActive());
    EXPECT_FALSE(linked.IsActive());
    // A vanished target is an ordinary end and must not produce warnings either.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(0, Tween::ActiveCount());
}

TEST_F(Tweens, KillByTargetByIdOrAllCompletingWhenAsked) {
    Transform* obstacle = MakeTransform("MoveObst");
    Transform* hint = MakeTransform("hint");
    Tween::LocalMoveX(obstacle, 4.0f, 1.0f).SetEase(Ease::Linear).OnKill(Note("move-killed"));
    Tween::Scale(obstacle, 2.0f, 1.0f).OnComplete(Note("scale-completed"));
    Tween::LocalMoveY(hint, 3.0f, 1.0f).SetId("hint").OnComplete(Note("hint-completed"));
    Run(3, 0.25);

    EXPECT_TRUE(Tween::IsTweening(obstacle));
    // Counts the move and the scale but not the hint's tween, which has another target. Since
    // completion is not asked for, x stays at 2, half way to 4, and "scale-completed" never
    // appears.
    EXPECT_EQ(2, Tween::Kill(obstacle));
    EXPECT_FALSE(Tween::IsTweening(obstacle));
    EXPECT_FLOAT_EQ(2.0f, obstacle->localPosition().x) << "a killed tween leaves its target where it is";
    EXPECT_EQ("move-killed", Trace());

    EXPECT_EQ(0, Tween::KillById("nothing"));
    // With the flag set, the tween jumps to its end value and reports completion before it goes.
    EXPECT_EQ(1, Tween::KillById("hint", true));
    EXPECT_FLOAT_EQ(3.0f, hint->localPosition().y);
    EXPECT_EQ("move-killed hint-completed", Trace());
    EXPECT_EQ(0, Tween::ActiveCount());
}

TEST_F(Tweens, PauseRestartAndPlayBackwardsWhenKeptAfterCompletion) {
    Transform* t = MakeTransform();
    Tween tween = Tween::LocalMoveX(t, 4.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetAutoKill(false)
                      .OnComplete(Note("complete"))
                      .OnRewind(Note("rewound"));
    // Exactly 1 s. Without auto-kill the tween now rests: active and complete, but not playing.
    Run(5, 0.25);
    EXPECT_FLOAT_EQ(4.0f, t->localPosition().x);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());

    tween.PlayBackwards();
    // Half a second back from the end, as the first backward frame counts in full.
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(2.0f, t->localPosition().x);
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(0.0f, t->localPosition().x);
    EXPECT_FALSE(tween.IsPlaying());
    // Arriving at the start while playing backwards is what triggers OnRewind.
    EXPECT_EQ("complete rewound", Trace());

    // Jumps to a time in seconds and applies the value within the call, with no frame in between.
    tween.Goto(0.5f);
    EXPECT_FLOAT_EQ(2.0f, t->localPosition().x);
    tween.Restart();
    EXPECT_FLOAT_EQ(0.0f, t->localPosition().x) << "restart puts the start values back at once";
    Run(1, 0.25);
    EXPECT_FLOAT_EQ(0.0f, t->localPosition().x) << "and its clock runs again from the next frame";
    Run(1, 0.25);
    EXPECT_FLOAT_EQ(1.0f, t->localPosition().x);
    tween.Pause();
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(1.0f, t->localPosition().x);
    tween.Play();
    // Play goes on from where Pause stopped, and without the extra frame that a restart has: 1
    // becomes 2 after one 0.25 s frame.
    Run(1, 0.25);
    EXPECT_FLOAT_EQ(2.0f, t->localPosition().x);
    tween.Complete();
    EXPECT_FLOAT_EQ(4.0f, t->localPosition().x);
    // No second "rewound": putting the start values back through Restart does not count as a
    // rewind.
    EXPECT_EQ("complete rewound complete", Trace());
}

// Sets a rectangle at once through a zero-length tween from its Update, as the reward popup does with its
// chest; the value must be in place before the frame is drawn.
class Placer : public Component {
public:
    // Has to be set before the first frame, since LateUpdate reads it without a check.
    RectTransform* target = nullptr;
    float seenInLateUpdate = 0.0f;
    void Update() override {
        // Makes the tween once, in the middle of a frame, instead of adding a new one on each
        // Update.
        if (Time::frameCount() == 2)
            Tween::AnchorPosY(target, -125.0f, 0.0f);
    }
    // Records what code later in the same frame gets to see.
    void LateUpdate() override { seenInLateUpdate = target->anchoredPosition.y; }
};

TEST_F(Tweens, AZeroLengthTweenAppliesInTheFrameItIsMade) {
    RectTransform* chest = MakeRect("chest");
    auto* placer = GameObject::Create("popup")->AddComponent<Placer>();
    placer->target = chest;
    // Stops right after the frame that made the tween, so a value applied one frame later would be
    // missed here.
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(-125.0f, placer->seenInLateUpdate);
    // It also completes and is removed within that frame.
    EXPECT_EQ(0, Tween::ActiveCount());
}

TEST_F(Tweens, DelaysCountOnceAndHandTheirLeftoverToTheTween) {
    Transform* t = MakeTransform();
    Tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.375f).OnStart(Note("start"));
    // Holds back the delay and the game-time call, while the third argument puts the other call on
    // the real clock.
    Time::SetTimeScale(0.0f);
    Tween::DelayedCall(0.5f, Note("real-delayed-call"), true);
    Tween::DelayedCall(0.5f, Note("game-delayed-call"));
    // Only 0.25 s of real time has counted, which is too little for the 0.5 s call; the next frame
    // brings it.
    Run(2, 0.25);
    EXPECT_EQ("", Trace());
    Run(1, 0.25);
    EXPECT_EQ("real-delayed-call", Trace());
    Time::SetTimeScale(1.0f);
    // The first 0.25 s of game time, still short of both the 0.375 s delay and the 0.5 s call.
    Run(1, 0.25);
    EXPECT_EQ("real-delayed-call", Trace());
    Run(1, 0.25);
    // OnStart waits for the delay to run out. The delay ends at 0.375 s and the call is due at 0.5
    // s, both within this one frame.
    EXPECT_EQ("real-delayed-call start game-delayed-call", Trace());
    EXPECT_FLOAT_EQ(0.125f, t->localPosition().x) << "0.5 s of game time played, 0.375 s of it delay";
    Run(1, 0.25);
    // 0.75 s of game time minus the one delay; taking the delay off again would give less.
    EXPECT_FLOAT_EQ(0.375f, t->localPosition().x);
}

TEST_F(Tweens, ShakesStayWithinTheirStrengthAndEndWhereTheyStarted) {
    RectTransform* toast = MakeRect("txtNoti");
    toast->SetAnchoredPosition({0.0f, 250.0f});
    Transform* button = MakeTransform("btnRevive", {3.0f, 4.0f});
    Tween::ShakeAnchorPos(toast, 0.5f, 50.0f, 10, 90.0f, false, true, ShakeRandomness::Full);
    Tween::ShakePosition(button, 0.5f, Vec2{2.0f, 1.0f}, 25, 90.0f, true, false, ShakeRandomness::Harmonic);
    float furthest = 0.0f;
    bool whole = true;
    // One frame without time and 39 of 1/65 s make 0.6 s, so both shakes end inside the loop.
    // Their 0.5 s end falls between two frames, so the last one has to settle the value exactly.
    for (int i = 0; i < 40; ++i) {
        engine->Step(1.0 / 65.0);
        furthest = std::max(furthest, Vec2::Distance(toast->anchoredPosition, {0.0f, 250.0f}));
        // The small surplus over the strength of 50 leaves room for float rounding.
        EXPECT_LE(std::fabs(toast->anchoredPosition.x), 50.001f);
        // The start (3, 4) is whole, so a snapped shake must show whole coordinates in every
        // frame, within 2 units in x and 1 in y.
        Vec2 p = button->localPosition();
        whole = whole && p.x == std::round(p.x) && p.y == std::round(p.y);
        EXPECT_LE(std::fabs(p.x - 3.0f), 2.0f);
        EXPECT_LE(std::fabs(p.y - 4.0f), 1.0f);
    }
    // Guards against a shake that does nothing, which would meet all the limits above.
    EXPECT_GT(furthest, 10.0f) << "it did shake";
    EXPECT_TRUE(whole) << "snapping keeps whole numbers";
    EXPECT_EQ((Vec2{0.0f, 250.0f}), toast->anchoredPosition);
    EXPECT_EQ((Vec2{3.0f, 4.0f}), button->localPosition());
}

/// Something with an alpha that only this test knows about: it fades through the registry.
struct Glow : Component {
    float alpha = 1.0f;
};

TEST_F(Tweens, ValuesColoursAndRotationsGoThroughTheirAccessors) {
    // The tweens refer to this and the other locals through their accessors, so the variables must
    // last as long as the frames run.
    float value = 0.0f;
    Tween::To([&value] { return value; }, [&value](float v) { value = v; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear);

    GameObject* sprite = GameObject::Create("sprite");
    Color color{1.0f, 0.5f, 0.25f, 1.0f};
    Tween::Fade(
        sprite->transform(), [&color] { return color; }, [&color](Color c) { color = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Color tint = Color::White();
    Tween::ToColor(
        sprite->transform(), [&tint] { return tint; }, [&tint](Color c) { tint = c; }, Color::Black(), 1.0f)
        .SetEase(Ease::Linear);

    // A function-local static is set up once per process, so running the test again does not
    // register Glow twice.
    static const bool glowRegistered = [] {
        FadeTargets::Register<Glow>([](const Glow& g) { return g.alpha; },
                                    [](Glow& g, float a) { g.alpha = a; });
        return true;
    }();
    (void)glowRegistered;
    Glow* glow = GameObject::Create("vfx")->AddComponent<Glow>();
    // No accessors are given here: the fade has to find the Glow on the object through what was
    // registered.
    Tween::Fade(glow->gameObject(), 0.0f, 1.0f).SetEase(Ease::Linear);

    Transform* wheel = MakeTransform("wheel");
    wheel->SetRotation(350.0f);
    // From 350 to 10 the short way is +20 degrees, so the half-way point is 360. The check folds
    // the angle because 360 and 0 are the same direction.
    Tween::Rotate(wheel, 10.0f, 1.0f).SetEase(Ease::Linear);
    Transform* spinner = MakeTransform("spinner");
    spinner->SetLocalRotation(350.0f);
    // This mode takes the numbers literally: 350 down to 10 is -340, and half of that leads to
    // 180.
    Tween::LocalRotate(spinner, 10.0f, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);

    // Half of the 1 s that all these tweens last.
    Run(3, 0.25);
    EXPECT_FLOAT_EQ(5.0f, value);
    EXPECT_EQ((Color{1.0f, 0.5f, 0.25f, 0.5f}), color) << "a fade moves the alpha only";
    EXPECT_EQ((Color{0.5f, 0.5f, 0.5f, 1.0f}), tint);
    EXPECT_FLOAT_EQ(0.5f, glow->alpha);
    EXPECT_NEAR(0.0f, std::fmod(wheel->rotation() + 360.0f, 360.0f), 1e-3) << "the short way: 350 -> 360";
    EXPECT_FLOAT_EQ(180.0f, spinner->localRotation()) << "the long way, as given";
}

TEST_F(Tweens, StartValuesCanBeGivenSwappedOrMadeRelative) {
    Transform* a = MakeTransform("a", {1.0f, 0.0f});
    Transform* b = MakeTransform("b", {1.0f, 0.0f});
    Transform* c = MakeTransform("c", {1.0f, 0.0f});
    // With a value, From sets the start: 3 to 5.
    Tween::LocalMoveX(a, 5.0f, 1.0f).SetEase(Ease::Linear).From(TweenValue(3.0f));
    // Without one, it swaps the ends: b jumps to 5 and travels back to the 1 where it stood.
    Tween::LocalMoveX(b, 5.0f, 1.0f).SetEase(Ease::Linear).From();
    // The 3 is a distance here, so c goes from 1 to 1 + 3 = 4.
    Tween::LocalMoveX(c, 3.0f, 1.0f).SetEase(Ease::Linear).SetRelative();
    engine->Step(0.25);
    EXPECT_FLOAT_EQ(3.0f, a->localPosition().x);
    EXPECT_FLOAT_EQ(5.0f, b->localPosition().x);
    EXPECT_FLOAT_EQ(1.0f, c->localPosition().x);
    Run(4, 0.25);
    EXPECT_FLOAT_EQ(5.0f, a->localPosition().x);
    EXPECT_FLOAT_EQ(1.0f, b->localPosition().x);
    EXPECT_FLOAT_EQ(4.0f, c->localPosition().x);
}

TEST_F(Tweens, CallbacksMayKillTheirTweenOrStartOthersSafely) {
    LogCapture log;
    Transform* t = MakeTransform();
    // Declared ahead of the tween because the callback refers to it; the handle is filled in by
    // the assignment below, before a frame can run the callback.
    Tween self;
    int updates = 0;
    self = Tween::LocalMoveX(t, 1.0f, 1.0f).OnUpdate([&] {
        if (++updates == 2)
            self.Kill();
    });
    Transform* u = MakeTransform("chained");
    // Completes in the second frame, the same pass in which the other tween kills itself. Killing
    // by target then has to cope with a tween that is already on its way out.
    Tween::LocalMoveX(u, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
        Tween::LocalMoveY(u, 1.0f, 0.0f); // made inside the pass: it has its first pass in the same one
        Tween::Kill(t);
    });
    // The exception must stay inside the tween pass: it is logged, and the other tweens get their
    // passes as usual.
    Tween::Value(0.0f, 1.0f, 0.25f, [](float) { throw std::runtime_error("label gone"); });
    Run(4, 0.25);
    // The kill takes effect at once: no third update follows although two more frames run.
    EXPECT_EQ(2, updates);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FLOAT_EQ(1.0f, u->localPosition().y);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "label gone")) << "a throwing setter is logged";
    EXPECT_EQ(0, Tween::ActiveCount());
}

TEST_F(Tweens, MissingTargetsGiveAnEmptyHandleThatDoesNothing) {
    LogCapture log;
    // The setters can be chained on an empty handle as well, so callers need no check between the
    // calls.
    Tween none = Tween::Move(nullptr, {1.0f, 1.0f}, 1.0f).SetEase(Ease::OutBack).SetLoops(-1);
    EXPECT_FALSE(none.IsActive());
    none.Kill();
    none.Restart();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween::Move: no target"));
    // The object exists but carries nothing registered as able to fade, so no tween is made and
    // the warning names the object.
    Tween::Fade(GameObject::Create("plain"), 0.0f, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'plain' has nothing that can fade"));
    EXPECT_EQ(0, Tween::ActiveCount());
}

} // namespace
