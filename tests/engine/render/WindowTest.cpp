#include "RenderTestSupport.h"

#include "engine/render/DisplayProbe.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace eng;

namespace {

/// SDL's dummy video driver opens windows without a display, so the window path runs on any machine.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        RenderDevice::WindowOptions options;
        options.width = 540;
        options.height = 960;
        std::string error;
        device = RenderDevice::CreateWindowed(options, error);
        if (!device)
            GTEST_SKIP() << "no window possible here: " << error;
    }
    void TearDown() override {
        device.reset();
        unsetenv("SDL_VIDEODRIVER");
    }
    void Resize(int w, int h) {
        SDL_SetWindowSize(device->window(), w, h);
        device->BeginFrame();
    }

    std::unique_ptr<RenderDevice> device;
};

TEST_F(WindowTest, WiderOrTallerWindowsAreLetterboxed) {
    EXPECT_EQ(device->width(), 540);
    EXPECT_EQ(device->height(), 960);
    EXPECT_FALSE(device->headless());

    Resize(1080, 960);
    EXPECT_EQ(device->width(), 540);
    EXPECT_EQ(device->height(), 960);
    EXPECT_FLOAT_EQ(device->Letterbox().x, 270.0f);
    Vec2 topLeft = device->WindowToScreen({270, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 960.0f);
    Vec2 inBar = device->WindowToScreen({100, 480});
    EXPECT_LT(inBar.x, 0.0f) << "points in the black bars fall outside the screen";

    // A larger window draws the screen at its full size, still 9:16.
    Resize(1080, 2400);
    EXPECT_EQ(device->width(), 1080);
    EXPECT_EQ(device->height(), 1920);
    EXPECT_FLOAT_EQ(device->Letterbox().y, 240.0f);
    Vec2 bottomRight = device->WindowToScreen({1080, 240 + 1920});
    EXPECT_FLOAT_EQ(bottomRight.x, 1080.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 0.0f);
    EXPECT_EQ(Screen::width(), 1080);
}

// A software window makes a new screen when its size changes: textures copied to the old one are copied again.
TEST_F(WindowTest, FramesAreDrawnPresentedAndReadableBeforeAndAfterAResize) {
    auto green = rendertest::SolidSprite(Color::Green(), 8, 8);
    int overlay = Painter::AddOverlay(0, [&](Painter& p) {
        p.FillRect({0, 0, 540, 480}, Color::Red());
        p.DrawTexture(*green->texture, Rect(0, 0, 100, 100));
    });
    for (int width : {540, 1080}) {
        SCOPED_TRACE(width);
        Resize(width, width * 16 / 9);
        RenderSystem::RenderFrame(*device);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(device->ReadScreen(pixels, w, h));
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, width * 16 / 9);
        auto at = [&](int x, int yFromTop) { return pixels[static_cast<size_t>(yFromTop) * w + x]; };
        EXPECT_TRUE(rendertest::Near(at(10, h - 10), Color::Green())) << "the texture, bottom left";
        EXPECT_TRUE(rendertest::Near(at(10, h - 300), Color::Red())) << "the lower half (rows from the top)";
        EXPECT_TRUE(rendertest::Near(at(10, 10), Color::Black())) << "no camera: cleared to black";
    }
    Painter::RemoveOverlay(overlay);
}

// GL on an X display without direct rendering is a software rasteriser: such a window draws in software.
TEST(DisplayProbeTest, OnlyAnXDisplayWithoutDirectRenderingCountsAsHavingNoGpu) {
    struct Case {
        const char* driver;
        std::vector<std::string> extensions;
        bool gpu;
    };
    const Case cases[] = {
        {"x11", {"GLX", "MIT-SHM", "RANDR"}, false}, // a virtual frame buffer (Xvfb)
        {"x11", {}, false},
        {"x11", {"GLX", "DRI3"}, true},
        {"x11", {"DRI2"}, true},
        {"x11", {"NV-GLX"}, true},
        {"wayland", {}, true},
        {"dummy", {}, true}, // has no GL at all: the accelerated renderer fails and software follows
        {nullptr, {}, true},
    };
    for (const Case& c : cases) {
        const bool gpu = VideoDriverHasGpu(c.driver, [&](const char* name) {
            return std::find(c.extensions.begin(), c.extensions.end(), name) != c.extensions.end();
        });
        EXPECT_EQ(gpu, c.gpu) << (c.driver ? c.driver : "(none)") << " with " << c.extensions.size()
                              << " extensions";
    }
}

// A window without a GPU draws as headless does: the same frames, pixel for pixel, a turning picture included
// (drawn straight into the screen's pixels, not through SDL).
TEST_F(WindowTest, ASoftwareWindowDrawsTheFramesAHeadlessScreenDraws) {
    EXPECT_FALSE(device->accelerated());
    EXPECT_EQ(device->rendererName(), "software");
    std::vector<std::uint32_t> pattern(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pattern[static_cast<size_t>(y * 32 + x)] =
                0x80000000u | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 8) << 8 | 0x40u;
    Texture texture(32, 32, pattern);
    float degrees = 0.0f;
    int overlay = Painter::AddOverlay(0, [&](Painter& p) {
        p.FillRect({0, 0, 540, 960}, Color(0.2f, 0.4f, 0.6f, 1.0f));
        p.DrawTexture(texture, {0, 0, 32, 32}, Affine2::TRS({270, 480}, degrees, {300, 200}));
    });
    std::string error;
    auto headless = RenderDevice::CreateHeadless(540, 960, error);
    ASSERT_TRUE(headless) << error;
    std::vector<std::uint32_t> windowPixels, headlessPixels;
    int w = 0, h = 0;
    for (float turn : {10.0f, 25.0f}) {
        degrees = turn;
        RenderSystem::RenderFrame(*headless);
        RenderSystem::RenderFrame(*device);
    }
    Painter::RemoveOverlay(overlay);
    ASSERT_TRUE(device->ReadScreen(windowPixels, w, h));
    ASSERT_TRUE(headless->ReadScreen(headlessPixels, w, h));
    ASSERT_EQ(windowPixels.size(), headlessPixels.size());
    EXPECT_TRUE(windowPixels == headlessPixels);
    EXPECT_NE(windowPixels[480 * 540 + 270], windowPixels[5 * 540 + 5]) << "the picture is drawn";
}

} // namespace
