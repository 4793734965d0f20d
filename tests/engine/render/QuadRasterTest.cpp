/*
 * Checks that a textured quad comes out identical when its rows are drawn with vectors or pixel by
 * pixel, and when the clip cuts it into parts. Every parameter case draws the same generated
 * picture over a fresh copy of the same generated background, so two results can be compared pixel
 * for pixel. The choice between the two row paths is a static switch on QuadRaster, which Draw
 * sets before drawing and the fixture turns back on after each test.
 */
#include "engine/render/QuadRaster.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr int kW = 96, kH = 80;

/// A 30 x 20 picture: colours running across and down, a transparent corner and a soft edge.
std::shared_ptr<Texture> Picture() {
    // Alpha grows with the distance d from the corner at (30, 20): zero up to d = 8, full from d =
    // 12.25. Pixel (29, 19) has d = 1.4 and is clear; (20, 19) has d = 10.05 and gets about 123,
    // on the soft edge.
    std::vector<std::uint32_t> px(30 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const float d = std::hypot(static_cast<float>(x - 30), static_cast<float>(y - 20));
            const auto a = static_cast<std::uint32_t>(std::clamp((d - 8.0f) * 60.0f, 0.0f, 255.0f));
            px[static_cast<size_t>(y) * 30 + x] =
                a << 24 | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 12) << 8 | 0x40u;
        }
    return std::make_shared<Texture>(30, 20, std::move(px));
}

/// A background that is not one colour, so the blend shows.
std::vector<std::uint32_t> Background() {
    // Each channel must stay within its byte or it would spill into the next: red reaches 95 * 2 =
    // 190, green falls to 255 - 79 * 3 = 18, and blue is masked.
    std::vector<std::uint32_t> px(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            px[static_cast<size_t>(y) * kW + x] = 0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 |
                                                  static_cast<std::uint32_t>(255 - y * 3) << 8 |
                                                  static_cast<std::uint32_t>((x * y) & 0xFF);
    return px;
}

// One quad to draw. The two axes are the quad's sides as seen from its origin, in target pixels,
// so a negative axisX.x mirrors it.
struct Case {
    const char* name;
    PixelRect source;
    Vec2 axisX, axisY;
    std::uint32_t tint;
    QuadRaster::Write write;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class QuadRasterTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { QuadRaster::SetVectorRows(true); }

    /// The quad drawn over the background with its origin at (20, 15), within the given clip.
    std::vector<std::uint32_t> Draw(bool vectors, int clipX0 = 0, int clipY0 = 0, int clipX1 = kW,
                                    int clipY1 = kH) {
        const Case& c = GetParam();
        const std::uint32_t tints[4] = {c.tint, c.tint, c.tint, c.tint};
        QuadRaster raster;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(raster.Setup(*texture, c.source, c.axisX, c.axisY, tints, false));
        QuadRaster::SetVectorRows(vectors);
        std::vector<std::uint32_t> out = Background();
        raster.Draw(out.data(), kW, 20, 15, clipX0, clipY0, clipX1, clipY1, c.write);
        return out;
    }

    std::shared_ptr<Texture> texture = Picture();
};

TEST_P(QuadRasterTest, RowsAreTheSameEightAtATimeOrOneByOneAndWhateverTheClip) {
    const std::vector<std::uint32_t> one = Draw(false);
    const std::vector<std::uint32_t> eight = Draw(true);
    ASSERT_EQ(one.size(), eight.size());
    const std::vector<std::uint32_t> background = Background();
    // Equal results would also come from drawing nothing, so the pixels that differ from the
    // background are counted too.
    int changed = 0, differ = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        changed += one[i] != background[i];
        differ += one[i] != eight[i];
    }
    EXPECT_GT(changed, 100) << "the quad is drawn";
    EXPECT_EQ(differ, 0);

    // Two halves of a clip give the whole, and nothing outside the clip is touched.
    std::vector<std::uint32_t> halves = Draw(true, 0, 0, 41, kH);
    // The clip's end is exclusive, so the parts meet at x = 41 without overlap. That column lies
    // inside the run of eight from 40 to 47, so the cut doesn't fall on a multiple of eight.
    const std::vector<std::uint32_t> right = Draw(true, 41, 30, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 41; x < kW; ++x) {
            const size_t i = static_cast<size_t>(y) * kW + x;
            if (y < 30)
                EXPECT_EQ(right[i], background[i]) << x << ", " << y;
            else
                halves[i] = right[i];
        }
    // Starts at row 30 because the right part was clipped above it, so the joined image is
    // complete only from there down.
    for (size_t i = static_cast<size_t>(30) * kW; i < one.size(); ++i)
        EXPECT_EQ(halves[i], eight[i]) << "pixel " << i % kW << ", " << i / kW;
}

// With the origin at (20, 15), the mirrored quad runs left to x = -30 and the third turned one
// leaves the target at the left and top, so the clip has real work there. The names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Quads, QuadRasterTest,
    ::testing::Values(Case{"Stretched", {0, 0, 30, 20}, {61.3f, 0.0f}, {0.0f, 40.7f}, 0xFFFFFFFFu,
                           QuadRaster::Write::Blend},
                      Case{"MirroredAndFading", {0, 0, 30, 20}, {-50.0f, 0.0f}, {0.0f, 33.0f}, 0x99FFFFFFu,
                           QuadRaster::Write::Blend},
                      Case{"Turned", {0, 0, 30, 20}, {40.0f, 23.1f}, {-15.4f, 26.7f}, 0xFFFFFFFFu,
                           QuadRaster::Write::Blend},
                      Case{"TurnedFadingPartOfThePicture", {4, 2, 22, 16}, {-30.0f, 41.0f}, {-36.0f, -26.0f},
                           0xB0FFFFFFu, QuadRaster::Write::Blend},
                      Case{"Tinted", {0, 0, 30, 20}, {40.0f, 23.1f}, {-15.4f, 26.7f}, 0xC0FF8040u,
                           QuadRaster::Write::Blend},
                      Case{"Added", {0, 0, 30, 20}, {40.0f, 23.1f}, {-15.4f, 26.7f}, 0xFFFFFFFFu,
                           QuadRaster::Write::Add}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
