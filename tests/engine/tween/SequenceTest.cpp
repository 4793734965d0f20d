/*
 * Plays sequences through real engine frames and checks where their steps, callbacks and loops
 * fall in time. A sequence's first pass applies start values and adds no time, so n frames of 0.25
 * s play (n - 1) * 0.25 s. Positions are sampled after the frames, while callbacks leave their
 * names in the fixture's trace, which shows their order as well as their number. The later tests
 * cover nesting, a destroyed target and calls that the sequence refuses.
 */
#include "TweenFixture.h"

using namespace eng;
using tweentest::TweenTest;

namespace {

using Sequences = TweenTest;

// The 0.3 s steps do not divide evenly into 0.25 s frames, so a step's end falls inside a frame.
// Dropping the rest of that frame would make the second step late.
TEST_F(Sequences, TimeLeftOverWhenAStepEndsCarriesIntoTheNext) {
    Transform* t = MakeTransform();
    Sequence seq = Sequence::Create()
                       .Append(Tween::LocalMoveX(t, 1.0f, 0.3f).SetEase(Ease::Linear))
                       .Append(Tween::LocalMoveX(t, 2.0f, 0.3f).SetEase(Ease::Linear))
                       .AppendCallback(Note("end"));
    seq.OnComplete(Note("complete"));
    // The callback adds no length: 0.3 + 0.3.
    EXPECT_FLOAT_EQ(0.6f, seq.Duration());
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        engine->Step(0.25);
        xs.push_back(t->localPosition().x);
    }
    EXPECT_NEAR(0.0f, xs[0], 1e-5);
    // 0.25 s of the first step's 0.3 s, as the first frame added no time.
    EXPECT_NEAR(0.25f / 0.3f, xs[1], 1e-5);
    // 0.5 s in: the first step ended 0.2 s ago and the second took that time from its start value (1).
    EXPECT_NEAR(1.0f + 0.2f / 0.3f, xs[2], 1e-5);
    // At 0.75 s the 0.6 s sequence is over; the surplus 0.15 s must not push x past its target.
    EXPECT_NEAR(2.0f, xs[3], 1e-5);
    // A callback placed at the very end still runs, and does so before the sequence's own
    // completion.
    EXPECT_EQ("end complete", Trace());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, JoinInsertIntervalsAndCallbacksKeepTheirPlaces) {
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    Sequence seq = Sequence::Create();
    seq.Append(Tween::LocalMoveX(a, 1.0f, 0.5f).SetEase(Ease::Linear))          // [0, 0.5]
        .Join(Tween::ScaleX(a, 2.0f, 0.5f).SetEase(Ease::Linear))               // [0, 0.5]
        .AppendInterval(0.25f)                                                  // length 0.75
        .AppendCallback(Note("after-interval"))                                 // at 0.75
        .Append(Tween::LocalMoveY(a, 1.0f, 0.25f).SetEase(Ease::Linear))        // [0.75, 1.0]
        .Insert(0.25f, Tween::LocalMoveX(b, 1.0f, 0.25f).SetEase(Ease::Linear)) // [0.25, 0.5]
        .InsertCallback(0.5f, Note("half"))
        .PrependInterval(0.25f); // everything 0.25 s later
    // Join and Insert stay inside the existing length, so only 0.5 + 0.25 + 0.25 and the prepended
    // 0.25 count.
    EXPECT_FLOAT_EQ(1.25f, seq.Duration());

    // State after one frame. The trace builds up, so a row lists what has run so far, not just in
    // that frame.
    struct Sample {
        float ax, ascale, ay, bx;
        const char* trace;
    };
    // Samples fall right on the boundaries. At 0.75 s the sequence is 0.5 s past the prepended
    // interval: both x moves have ended and "half" runs in that same frame, not one later.
    const Sample expected[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, ""},                    // first pass
        {0.0f, 1.0f, 0.0f, 0.0f, ""},                    // 0.25: the prepended interval
        {0.5f, 1.5f, 0.0f, 0.0f, ""},                    // 0.5
        {1.0f, 2.0f, 0.0f, 1.0f, "half"},                // 0.75
        {1.0f, 2.0f, 0.0f, 1.0f, "half after-interval"}, // 1.0
        {1.0f, 2.0f, 1.0f, 1.0f, "half after-interval"}, // 1.25: the end
    };
    for (const Sample& s : expected) {
        engine->Step(0.25);
        // Takes off the first frame, which moved the clock but not the sequence, so the label
        // agrees with the times in the rows.
        SCOPED_TRACE("at " + std::to_string(Time::unscaledTime() - 0.25));
        EXPECT_NEAR(s.ax, a->localPosition().x, 1e-5);
        EXPECT_NEAR(s.ascale, a->localScale().x, 1e-5);
        EXPECT_NEAR(s.ay, a->localPosition().y, 1e-5);
        EXPECT_NEAR(s.bx, b->localPosition().x, 1e-5);
        EXPECT_EQ(s.trace, Trace());
    }
    EXPECT_FALSE(seq.IsActive());
}

struct SequenceLoopCase {
    LoopType type;
    // x after 0.25, 0.75, 1.0, 1.25 and 2.0 seconds; each pass moves 0 -> 1 -> 2 in two half-second steps
    std::vector<float> expected;
};

TEST_F(Sequences, LoopsRestartFromTheStartOrPlayBackAndForth) {
    // The rows part at 1.0 s, the seam between passes: Restart already shows the new pass's start
    // (0), while Yoyo turns round at 2. At the final end Restart stays at 2 instead of jumping
    // back.
    const SequenceLoopCase cases[] = {
        {LoopType::Restart, {0.5f, 1.5f, 0.0f, 0.5f, 2.0f}},
        {LoopType::Yoyo, {0.5f, 1.5f, 2.0f, 1.5f, 0.0f}},
    };
    for (const SequenceLoopCase& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "Restart" : "Yoyo");
        // The trace belongs to the fixture and would otherwise carry the first case's names into
        // the second.
        trace.clear();
        Transform* t = MakeTransform();
        Sequence seq = Sequence::Create()
                           .Append(Tween::LocalMoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear))
                           .Append(Tween::LocalMoveX(t, 2.0f, 0.5f).SetEase(Ease::Linear))
                           .InsertCallback(0.0f, Note("pass"));
        seq.SetLoops(2, c.type).OnStepComplete(Note("step"));
        // Uses up the frame that adds no time, so that the frame counts below translate directly
        // into seconds.
        engine->Step(0.25);
        std::vector<float> seen;
        // Adds up to 1, 3, 4, 5 and 8 frames, which are the five times the expected values stand
        // for.
        for (int frames : {1, 2, 1, 1, 3}) {
            Run(frames, 0.25);
            seen.push_back(t->localPosition().x);
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(c.expected[i], seen[i], 1e-5) << "sample " << i;
        // Callbacks run going forward: a yoyo's backward pass does not pass time 0 going forward.
        EXPECT_EQ(c.type == LoopType::Restart ? "pass step pass step" : "pass step step", Trace());
        EXPECT_FALSE(seq.IsActive());
    }
}

TEST_F(Sequences, NestedSequencesPlayInPlaceAndRestartAsAWhole) {
    Transform* t = MakeTransform();
    Sequence inner = Sequence::Create()
                         .Append(Tween::LocalMoveY(t, 1.0f, 0.25f).SetEase(Ease::Linear))
                         .AppendCallback(Note("inner-done"));
    Sequence outer = Sequence::Create()
                         .Append(Tween::LocalMoveX(t, 1.0f, 0.25f).SetEase(Ease::Linear))
                         .Append(inner)
                         .AppendCallback(Note("outer-done"));
    // Without this the sequence would be gone after its first run, and the Restart and
    // PlayBackwards below would have nothing to act on.
    outer.SetAutoKill(false);
    // One frame without time, one for the x step and one for the inner sequence, which takes its
    // place in the outer one like a single 0.25 s step.
    Run(3, 0.25);
    EXPECT_EQ((Vec2{1.0f, 1.0f}), t->localPosition());
    EXPECT_EQ("inner-done outer-done", Trace());

    // The start values return inside the call, before another frame runs, and the inner sequence
    // is rewound too: y goes back to 0 and "inner-done" can run a second time.
    outer.Restart();
    EXPECT_EQ((Vec2{0.0f, 0.0f}), t->localPosition()) << "every step back at its start";
    Run(3, 0.25);
    EXPECT_EQ((Vec2{1.0f, 1.0f}), t->localPosition());
    EXPECT_EQ("inner-done outer-done inner-done outer-done", Trace());

    // Backwards the steps are undone last to first, so y returns to 0 while x is still 1. Unlike a
    // restart, this takes up time in its very next frame, hence one frame for each step.
    outer.PlayBackwards();
    Run(1, 0.25);
    EXPECT_EQ((Vec2{1.0f, 0.0f}), t->localPosition());
    Run(1, 0.25);
    EXPECT_EQ((Vec2{0.0f, 0.0f}), t->localPosition());
}

// The rating sheet fades its canvas group while sliding its panel; if the sheet is destroyed meanwhile,
// the sequence must end without touching it or calling back into it.
TEST_F(Sequences, RealTimeAndDyingQuietlyWithAnyNestedTarget) {
    RectTransform* container = MakeRect("container");
    Transform* other = MakeTransform("other");
    // A local that outlives the container, so the test can tell whether the setter was still
    // called after the destruction.
    float alpha = 0.0f;
    Sequence seq =
        Sequence::Create()
            .Append(Tween::Fade(
                        container, [&alpha] { return alpha; }, [&alpha](float a) { alpha = a; }, 1.0f, 1.0f)
                        .SetEase(Ease::Linear))
            .Join(Tween::AnchorPosY(container, 0.0f, 1.0f).From(TweenValue(-300.0f)).SetEase(Ease::Linear))
            .Join(Tween::LocalMoveX(other, 1.0f, 1.0f));
    seq.SetUpdate(true).OnComplete(Note("complete")).OnKill(Note("kill"));
    // With game time stopped, progress can come only from the real-time clock chosen by
    // SetUpdate(true).
    Time::SetTimeScale(0.0f);
    Run(3, 0.25);
    EXPECT_FLOAT_EQ(0.5f, alpha);
    // Half way from the given -300 to 0; the start is the From value and not the panel's own
    // position.
    EXPECT_FLOAT_EQ(-150.0f, container->anchoredPosition.y);

    // Only one of the two targets goes, yet the whole sequence has to end, including the step that
    // moves the other.
    DestroyImmediate(container->gameObject());
    // Would take a living sequence to 1.25 s, past its 1 s end, so an empty trace proves that
    // neither completion nor kill was announced.
    Run(3, 0.25);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FLOAT_EQ(0.5f, alpha);
    EXPECT_EQ("", Trace());
}

TEST_F(Sequences, MisuseIsReportedAndTheRestStillPlays) {
    LogCapture log;
    Transform* t = MakeTransform();
    Tween started = Tween::LocalMoveY(t, 5.0f, 1.0f);
    // One pass is enough to make the tween count as started, and from then on a sequence will not
    // take it.
    engine->Step(0.25);

    Sequence seq = Sequence::Create();
    seq.Append(started);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the tween has already started"));
    // Accepted in spite of the warning: it adds one 0.25 s pass, because an endless step would
    // leave no place for what follows.
    seq.Append(Tween::LocalMoveX(t, 1.0f, 0.25f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "loops for ever plays one pass"));
    seq.Append(seq);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot hold itself"));
    Tween nested = Tween::Scale(t, 2.0f, 0.25f);
    seq.Append(nested);
    // Once nested, a tween is driven by its sequence. The call is ignored, as the scale reaching 2
    // shows below.
    nested.Pause();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "belongs to a sequence"));
    engine->Step(0.25);
    seq.AppendInterval(1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the sequence has already started"));

    // The two accepted steps, 0.25 + 0.25; the started tween, the sequence itself and the late
    // interval add nothing.
    EXPECT_FLOAT_EQ(0.5f, seq.Duration());
    Run(2, 0.25);
    EXPECT_FLOAT_EQ(1.0f, t->localPosition().x);
    EXPECT_FLOAT_EQ(2.0f, t->localScale().x);
    EXPECT_FALSE(seq.IsActive());
    // It has played 0.75 s of its 1 s by now.
    EXPECT_TRUE(started.IsActive()) << "the refused tween plays on by itself";
}

} // namespace
