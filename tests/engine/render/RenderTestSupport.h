/*
 * Runs the engine on a headless screen and turns drawn pixels into test results. Init starts the
 * renderer and the camera, Step advances frames, and the first Pixel call after a step reads the
 * whole screen into a buffer that later calls share. Near then judges one of those pixels, with
 * Split and Describe for the channels and the failure text. SolidSprite supplies pictures of known
 * colour and size.
 */
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rendertest {

/// A sprite of one colour, `w` x `h` pixels at `ppu` pixels per unit.
inline eng::SpritePtr SolidSprite(eng::Color c, int w = 100, int h = 100, float ppu = 100.0f) {
    // Moves alpha from the low byte to the top: opaque red 0xFF0000FF becomes 0x00FF0000 |
    // 0xFF000000 = 0xFFFF0000, the order Split reads.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h, c.ToRGBA8() >> 8 | (c.ToRGBA8() & 0xFFu)
                                                                                         << 24);
    auto texture = std::make_shared<eng::Texture>(w, h, std::move(pixels));
    return std::make_shared<eng::Sprite>(texture, eng::PixelRect{0, 0, w, h}, eng::Vec2{0.5f, 0.5f}, ppu);
}

/// Channels of 0xAARRGGBB.
struct Argb {
    int a, r, g, b;
};
inline Argb Split(std::uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

/// "(r, g, b)" for failure messages.
inline std::string Describe(std::uint32_t p) {
    Argb c = Split(p);
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", a " +
           std::to_string(c.a) + ")";
}

// Alpha is printed on failure but not compared. The tolerance is inclusive and per channel: for an
// expected 255, 249 passes and 248 fails.
inline ::testing::AssertionResult Near(std::uint32_t pixel, eng::Color expected, int tolerance = 6) {
    Argb c = Split(pixel);
    int er = static_cast<int>(std::lround(expected.r * 255)),
        eg = static_cast<int>(std::lround(expected.g * 255));
    int eb = static_cast<int>(std::lround(expected.b * 255));
    if (std::abs(c.r - er) <= tolerance && std::abs(c.g - eg) <= tolerance && std::abs(c.b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << Describe(pixel) << ", expected (" << er << ", " << eg << ", " << eb << ")";
}

/// An engine with a headless screen of `width` x `height` and a main camera at the origin.
class HeadlessScene : public ::testing::Test {
protected:
    void Init(int width, int height, float orthographicSize) {
        eng::Time::Reset();
        eng::RenderOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        ASSERT_TRUE(eng::InitRender(engine, options));
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<eng::Camera>();
        camera->orthographicSize = orthographicSize;
    }
    void TearDown() override {
        // Objects go first, while the renderer they were made under is still running.
        engine.world().Clear();
        eng::ShutdownRender();
    }

    /// The screen pixel at (x, y), y from the bottom, of the last frame.
    std::uint32_t Pixel(int x, int y) {
        if (frame.empty())
            Capture();
        // Rows are stored from the top, so y is flipped: on a 90 x 160 screen Pixel(45, 0) is
        // index 159 * 90 + 45. The width and height fields are 0 until Capture fills them.
        return frame[static_cast<size_t>(height - 1 - y) * width + x];
    }
    /// The screen pixel under a world point.
    std::uint32_t PixelAtWorld(eng::Vec2 world) {
        eng::Vec2 s = camera->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
    }
    // A void method of its own because ASSERT_TRUE cannot be used in Pixel, which returns a value.
    void Capture() { ASSERT_TRUE(eng::RenderDevice::Current()->ReadScreen(frame, width, height)); }
    void Step(int frames = 1) {
        engine.StepFrames(frames);
        // An empty buffer makes the next Pixel call read the new frame instead of the old one.
        frame.clear();
    }

    eng::Engine engine;
    eng::Camera* camera = nullptr;
    std::vector<std::uint32_t> frame;
    int width = 0;
    int height = 0;
};

} // namespace rendertest
