/*
 * Checks the easing curves as plain functions of progress, with no engine running. A table pairs
 * the curves with reference values at five points, compared within a small tolerance, while
 * out-of-range progress and the name lookup are checked exactly. The last test passes shape
 * parameters by hand and sets the results against the default curves. The tests share no
 * changeable state, so they can run in any order.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace eng;

namespace {

// One row per curve. The InQuad row, for example, holds t * t: 0.0625 at 0.25 and 0.5625 at 0.75.
// Values may leave the 0 to 1 range between the ends, as the Back and Elastic rows do.
struct EaseCase {
    Ease ease;
    std::array<double, 5> expected; // at t = 0, 0.25, 0.5, 0.75, 1
};

// Reference values worked out from Penner's original equations in their (t, b, c, d) form, with b = 0,
// c = 1, d = 1: Back overshoot 1.70158 (scaled by 1.525 for InOut), Elastic amplitude 1 and period 0.3
// (0.45 for InOut), Expo pinned to its ends.
const EaseCase kCases[] = {
    {Ease::Linear, {0, 0.25, 0.5, 0.75, 1}},
    {Ease::InSine, {0, 0.0761204675, 0.292893219, 0.617316568, 1}},
    {Ease::OutSine, {0, 0.382683432, 0.707106781, 0.923879533, 1}},
    {Ease::InOutSine, {0, 0.146446609, 0.5, 0.853553391, 1}},
    {Ease::InQuad, {0, 0.0625, 0.25, 0.5625, 1}},
    {Ease::OutQuad, {0, 0.4375, 0.75, 0.9375, 1}},
    {Ease::InOutQuad, {0, 0.125, 0.5, 0.875, 1}},
    {Ease::InCubic, {0, 0.015625, 0.125, 0.421875, 1}},
    {Ease::OutCubic, {0, 0.578125, 0.875, 0.984375, 1}},
    {Ease::InOutCubic, {0, 0.0625, 0.5, 0.9375, 1}},
    {Ease::InQuart, {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {Ease::OutQuart, {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {Ease::InOutQuart, {0, 0.03125, 0.5, 0.96875, 1}},
    {Ease::InQuint, {0, 0.0009765625, 0.03125, 0.237304688, 1}},
    {Ease::OutQuint, {0, 0.762695312, 0.96875, 0.999023438, 1}},
    {Ease::InOutQuint, {0, 0.015625, 0.5, 0.984375, 1}},
    {Ease::InExpo, {0, 0.00552427173, 0.03125, 0.176776695, 1}},
    {Ease::OutExpo, {0, 0.823223305, 0.96875, 0.994475728, 1}},
    {Ease::InOutExpo, {0, 0.015625, 0.5, 0.984375, 1}},
    {Ease::InCirc, {0, 0.0317541634, 0.133974596, 0.338562172, 1}},
    {Ease::OutCirc, {0, 0.661437828, 0.866025404, 0.968245837, 1}},
    {Ease::InOutCirc, {0, 0.0669872981, 0.5, 0.933012702, 1}},
    {Ease::InElastic, {0, -0.00552427173, -0.015625, 0.0883883476, 1}},
    {Ease::OutElastic, {0, 0.911611652, 1.015625, 1.00552427, 1}},
    {Ease::InOutElastic, {0, 0.0119694444, 0.5, 0.988030556, 1}},
    {Ease::InBack, {0, -0.0641365625, -0.0876975, 0.182590312, 1}},
    {Ease::OutBack, {0, 0.817409688, 1.0876975, 1.06413656, 1}},
    {Ease::InOutBack, {0, -0.0996818437, 0.5, 1.09968184, 1}},
    {Ease::InBounce, {0, 0.02734375, 0.234375, 0.52734375, 1}},
    {Ease::OutBounce, {0, 0.47265625, 0.765625, 0.97265625, 1}},
    {Ease::InOutBounce, {0, 0.1171875, 0.5, 0.8828125, 1}},
};

TEST(Easing, EveryCurveMatchesItsReferenceValues) {
    // Only the counts are compared, so a new ease needs a row of its own here; a repeated row
    // would hide a left-out one.
    ASSERT_EQ(std::size(kCases), AllEases().size()) << "every ease has a row in the table";
    // Must stay in step with the column order of the expected values, as both are read with the
    // same index.
    const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const EaseCase& c : kCases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.expected[static_cast<std::size_t>(i)], Easing::Evaluate(c.ease, ts[i]), 2e-6)
                << Easing::Name(c.ease) << " at t = " << ts[i];
}

TEST(Easing, ProgressOutsideTheTweenIsClampedAndNamesRoundTrip) {
    for (Ease e : AllEases()) {
        // Exact comparison is meant here: a tween has to land on its end values without a rounding
        // remainder.
        EXPECT_EQ(0.0f, Easing::Evaluate(e, -0.5f)) << Easing::Name(e);
        EXPECT_EQ(1.0f, Easing::Evaluate(e, 7.0f)) << Easing::Name(e);
        // NaN compares false with everything, so a clamp has to handle it on purpose; the rule is
        // that it counts as no progress.
        EXPECT_EQ(0.0f, Easing::Evaluate(e, std::nanf(""))) << Easing::Name(e);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(Easing::FromName(Easing::Name(e), parsed));
        EXPECT_EQ(e, parsed);
    }
    // Starts as something other than the enum's Linear, so that a failed lookup which reset its
    // output would show.
    Ease untouched = Ease::OutBack;
    EXPECT_FALSE(Easing::FromName("Flash", untouched));
    EXPECT_EQ(Ease::OutBack, untouched);
}

TEST(Easing, ShapeParametersChangeBackAndElastic) {
    // With no overshoot a Back curve is a plain cubic.
    EXPECT_NEAR(0.125, Easing::Evaluate(Ease::InBack, 0.5f, 0.0f, 0.0f), 1e-6);
    // Worked out at 0.5, OutBack gives 1 + 0.25 * (0.5 * s - 0.5): 1.25 for an overshoot of 3,
    // against 1.0877 for the default 1.70158.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.5f, 3.0f, 0.0f), Easing::Evaluate(Ease::OutBack, 0.5f));
    // A longer elastic period swings fewer times: different values, same ends.
    EXPECT_NE(Easing::Evaluate(Ease::OutElastic, 0.3f, 1.0f, 0.6f), Easing::Evaluate(Ease::OutElastic, 0.3f));
    // An amplitude of 2 swings further on the way, yet the end must still be exactly 1.
    EXPECT_EQ(1.0f, Easing::Evaluate(Ease::OutElastic, 1.0f, 2.0f, 0.6f));
}

} // namespace
