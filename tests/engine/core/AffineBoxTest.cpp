// The box around a mapped rectangle (Affine2::TransformRect) picks its corners with Affine2::Min / Max, which
// must give exactly what std::fmin / std::fmax give (boxes and the visibility decisions made from them
// depend on every bit): signed zeros and NaNs included.
#include "engine/math/Affine2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace eng;

namespace {

unsigned Bits(float f) {
    unsigned u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void ExpectSame(float library, float ours, float x, float y, const char* what) {
    if (std::isnan(library)) {
        EXPECT_TRUE(std::isnan(ours)) << what << "(" << x << ", " << y << ")";
        return;
    }
    EXPECT_EQ(Bits(library), Bits(ours)) << what << "(" << x << ", " << y << ")";
}

TEST(AffineBox, MinAndMaxAreTheLibrarysBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Read through a volatile so the library's functions run rather than being folded at compile time.
    volatile float values[] = {0.0f, -0.0f, 1.0f, -1.0f, nan, -nan, inf, -inf, 1e-45f, -3.5f};
    for (float x : values)
        for (float y : values) {
            ExpectSame(std::fmin(x, y), Affine2::Min(x, y), x, y, "min");
            ExpectSame(std::fmax(x, y), Affine2::Max(x, y), x, y, "max");
        }
}

} // namespace
