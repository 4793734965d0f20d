// A skeletal animation drawn by a canvas: placed at its element's pivot in canvas units, posed on real time
// while the game is paused, faded with its canvas group, and reaching the screen.

#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/SkeletonGraphic.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

// Gathers the commands drawn for one object, in draw order across the lists, so index 0 lies
// beneath index 1. The result points into the lists passed in, so it must not be used after those
// lists are reassigned or destroyed.
std::vector<const UIDrawCommand*> CommandsOf(const std::vector<UIDrawList>& lists, const GameObject* source) {
    std::vector<const UIDrawCommand*> out;
    for (const UIDrawList& list : lists)
        for (const UIDrawCommand& cmd : list.commands)
            if (cmd.source == source)
                out.push_back(&cmd);
    return out;
}

class SkeletonGraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        bgtest::HarnessOptions o;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        canvas = MakeCanvas();
        // A black backdrop gives the pixels beside the skeleton a known value, which the screen
        // test reads back.
        MakeStretched("Black", canvas)->AddComponent<Image>()->color = {0, 0, 0, 1};
        holder = MakeRect("Chest", canvas, {10, 10}, {200, 400});
        graphic = holder->AddComponent<SkeletonGraphic>();
        graphic->skeletonData =
            std::const_pointer_cast<SkeletonData>(Assets::LoadSync<SkeletonData>("EngineTestSkeleton"));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // graphic without checking the data again.
        ASSERT_TRUE(graphic->skeletonData);
        graphic->initialSkinName = "Red";
        // Comes after the data and the skin name are set, since it builds the skeleton from them.
        graphic->Initialize();
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
    GameObject* canvas = nullptr;
    GameObject* holder = nullptr;
    SkeletonGraphic* graphic = nullptr;
};

TEST_F(SkeletonGraphicTest, SlotsDrawAtTheElementsPivotInCanvasUnitsAndReachTheScreen) {
    h->Step(1);
    const auto lists = UISystem::BuildDrawLists();
    auto commands = CommandsOf(lists, holder);
    ASSERT_EQ(commands.size(), 2u) << "string and body";
    // The 540-pixel screen shows the 1080-unit canvas at half size; the element sits 200, 400 units off the
    // centre, so its pivot is at (270 + 100, 480 + 200) pixels. One skeleton unit is 100 canvas units.
    const SpritePtr red = Assets::LoadSync<Sprite>("EngineTestSprites[Red]");
    // The transform takes the command's local rectangle to screen pixels; here it is the body,
    // drawn second.
    const Rect body = commands[1]->transform.TransformRect(commands[1]->rect);
    EXPECT_NEAR(body.x + body.w * 0.5f, 370.0f, 0.6f);
    EXPECT_NEAR(body.y + body.h * 0.5f, 680.0f, 0.6f);
    // Sprite bounds are in skeleton units: times 100 gives canvas units, times 0.5 gives pixels,
    // so a sprite 1 unit wide would cover 50 pixels.
    EXPECT_NEAR(body.w, red->localBounds().w * 100.0f * 0.5f, 0.6f);
    const Rect string = commands[0]->transform.TransformRect(commands[0]->rect);
    const Rect stringBounds = Assets::LoadSync<Sprite>("EngineTestSprites[String]")->localBounds();
    // The slot sits 0.3 units below the pivot, which is 0.3 * 100 * 0.5 = 15 pixels down.
    EXPECT_NEAR(string.y, 680.0f + (stringBounds.y - 0.3f) * 100.0f * 0.5f, 0.6f) << "slot offset in units";

    std::vector<std::uint32_t> pixels;
    int w = 0, hh = 0;
    ASSERT_TRUE(RenderModuleDevice()->ReadScreen(pixels, w, hh));
    // The read-back rows run from the top, while 680 counts from the bottom. On a screen 960 high
    // the row is 960 - 1 - 680 = 279. The mask drops the top byte, leaving the colour.
    EXPECT_EQ(pixels[static_cast<size_t>((hh - 1 - 680) * w + 370)] & 0xFFFFFFu, 0xFF0000u);
    // Same row, 220 pixels left of the pivot, where the backdrop shows.
    EXPECT_EQ(pixels[static_cast<size_t>((hh - 1 - 680) * w + 150)] & 0xFFFFFFu, 0x000000u);
}

TEST_F(SkeletonGraphicTest, AnimatesOnRealTimeWhileThePauseHoldsAndFadesWithItsGroup) {
    // With game time at zero, movement can come from real time alone.
    Time::SetTimeScale(0.0f);
    ASSERT_TRUE(graphic->animationState.SetAnimation(0, "Open", false));
    EXPECT_FLOAT_EQ(graphic->AnimationDuration("Open"), 0.5f);
    h->Step(20); // 0.31 s of real time: past the key at 0.25 s
    const SpritePtr dot = Assets::LoadSync<Sprite>("EngineTestSprites[Dot]");
    auto lists = UISystem::BuildDrawLists();
    auto commands = CommandsOf(lists, holder);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1]->texture, dot) << "the attachment key swapped the picture on real time";
    // Copied as a number, because the command it comes from goes away when the lists are rebuilt
    // below.
    const float alpha = commands[1]->color.a;
    EXPECT_LT(alpha, 1.0f) << "the colour key fades it";

    holder->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Switching to game time while the scale is still zero freezes the pose, so the group is the
    // one thing left that can change the alpha: 0.8 would become 0.4.
    graphic->scaledTime = true;
    h->Step(5);
    lists = UISystem::BuildDrawLists();
    // Collected again, since the old pointers led into the previous lists.
    commands = CommandsOf(lists, holder);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_NEAR(commands[1]->color.a, alpha * 0.5f, 1e-4f) << "on game time it stands still; the group halves it";
    // The time scale is global, so it is put back for the tests that follow.
    Time::SetTimeScale(1.0f);
}

} // namespace
