// The canvases reach the screen through the render module's overlays: colours, sprites, fills, masks,
// text and the sorting order, read back from the headless surface.

#include "engine/assets/Assets.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

class RenderBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bgtest::HarnessOptions o;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        ASSERT_NE(RenderModuleDevice(), nullptr);
    }
    void TearDown() override { h.reset(); }
    /// The pixel at screen point (x, y), origin bottom-left, as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) { return uitest::ScreenPixel(x, y); }
    std::unique_ptr<bgtest::ScreenHarness> h;
};

TEST_F(RenderBridgeTest, CanvasesDrawInSortingOrderWithFillsAndMasks) {
    GameObject* canvas = MakeCanvas("Back", 0);
    MakeStretched("Red", canvas)->AddComponent<Image>()->color = {1, 0, 0, 1};
    // A bar filled to a half from the left: green on the left of the centre, red on the right.
    GameObject* bar = MakeRect("Bar", canvas, {800, 100}, {0, -400});
    auto* fill = bar->AddComponent<Image>();
    fill->color = {0, 1, 0, 1};
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.5f;
    // A masked child sticks out of its view only where the mask allows.
    GameObject* view = MakeRect("View", canvas, {200, 200}, {0, 400});
    view->AddComponent<RectMask>();
    MakeRect("Wide", view, {1000, 100})->AddComponent<Image>()->color = {1, 1, 0, 1};
    // A canvas made first but sorted over the other.
    GameObject* front = MakeCanvas("Front", 10);
    front->transform()->SetSiblingIndex(0);
    MakeRect("Blue", front, {100, 100})->AddComponent<Image>()->color = {0, 0, 1, 1};
    h->Step(2);
    EXPECT_EQ(Pixel(270, 480), 0x0000FFu) << "the higher canvas on top";
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(200, 280), 0x00FF00u) << "filled half";
    EXPECT_EQ(Pixel(340, 280), 0xFF0000u) << "unfilled half";
    EXPECT_EQ(Pixel(270, 680), 0xFFFF00u) << "inside the mask";
    EXPECT_EQ(Pixel(420, 680), 0xFF0000u) << "cut off by the mask";
}

TEST_F(RenderBridgeTest, SpritesAndTextReachTheScreen) {
    GameObject* canvas = MakeCanvas();
    MakeStretched("Black", canvas)->AddComponent<Image>()->color = {0, 0, 0, 1};
    GameObject* dot = MakeRect("Dot", canvas, {400, 400}, {0, 300});
    auto* image = dot->AddComponent<Image>();
    image->sprite = Assets::LoadSync<Sprite>("EngineTestSprites[Red]");
    ASSERT_TRUE(image->sprite);
    GameObject* title = MakeRect("Title", canvas, {1000, 200}, {0, -300});
    auto* label = title->AddComponent<Label>();
    label->text = "HELLO";
    label->fontSize = 150;
    label->alignment = TextAnchor::MiddleCenter;
    h->Step(2);
    EXPECT_EQ(Pixel(270, 630), 0xFF0000u) << "the sprite's colour";
    // Somewhere on the text's line there is white ink.
    int white = 0;
    for (int x = 100; x < 440; ++x)
        if ((Pixel(x, 330) & 0xFF) > 0xC0)
            ++white;
    EXPECT_GT(white, 10);
    label->text.clear();
    h->Step(1);
    for (int x = 100; x < 440; ++x)
        ASSERT_EQ(Pixel(x, 330), 0u);
}

} // namespace
