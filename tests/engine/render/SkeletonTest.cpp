/*
 * Plays a small test skeleton in a headless scene and checks skins, animation events, queued
 * animations, unscaled time and drawing. SetUp loads the skeleton and the sprite sheet its
 * pictures come from, and Make builds a fresh balloon for a test. The tests then drive its
 * animation state and skeleton directly or through Step, where one frame lasts 1/65 s. A last test
 * without the scene loads the content descriptions and expects no errors in the log.
 */
#include "RenderTestSupport.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/SkeletonAnimation.h"
#include "engine/render/SpriteSheet.h"

#include <string>
#include <vector>

using namespace eng;

namespace {

class SkeletonTest : public rendertest::HeadlessScene {
protected:
    void SetUp() override {
        // The view is 2 units high and 2 * 90 / 160 = 1.125 wide, so a body one unit across fits
        // in it.
        Init(90, 160, 1.0f);
        Assets::Init(Assets::ResolveContentDir());
        data = Assets::LoadSync<SkeletonData>("EngineTestSkeleton");
        ASSERT_TRUE(data);
        sprites = Assets::LoadSync<SpriteSheet>("EngineTestSprites");
        ASSERT_TRUE(sprites);
    }
    void TearDown() override {
        // The scene is cleared before the assets shut down, so no balloon is left that still uses
        // them.
        HeadlessScene::TearDown();
        Assets::Shutdown();
    }

    // The data has to be set before Initialize. After it the slots can be read at once, without a
    // frame having run. The world owns the balloon and drops it in TearDown.
    SkeletonAnimation* Make() {
        GameObject* go = GameObject::Create("Balloon");
        auto* view = go->AddComponent<SkeletonAnimation>();
        view->skeletonData = data;
        view->Initialize();
        return view;
    }
    SpritePtr Body(SkeletonAnimation* view) { return view->skeleton.FindSlot("body")->attachment; }

    std::shared_ptr<SkeletonData> data;
    std::shared_ptr<SpriteSheet> sprites;
};

TEST_F(SkeletonTest, SkinsPickTheSlotsPictures) {
    SkeletonAnimation* view = Make();
    EXPECT_EQ(Body(view), sprites->Find("White"));
    // What the balloon does when it takes a skin: animation, skin, setup pose, apply.
    ASSERT_TRUE(view->animationState.SetAnimation(0, "animation", true));
    EXPECT_TRUE(view->skeleton.SetSkin("Red"));
    view->skeleton.SetSlotsToSetupPose();
    view->animationState.Apply(view->skeleton);
    EXPECT_EQ(Body(view), sprites->Find("Red"));
    EXPECT_EQ(view->skeleton.FindSlot("string")->attachment, sprites->Find("String"));
    // A skin can hide a slot.
    view->skeleton.SetSkin("Bare");
    // The attachment is gone right after SetSkin, with no setup pose or Apply in between.
    EXPECT_EQ(view->skeleton.FindSlot("string")->attachment, nullptr);

    LogCapture log;
    // An unknown name is logged and refused without touching the state: the skin stays "Bare" and
    // track 0 goes on with "animation".
    EXPECT_FALSE(view->skeleton.SetSkin("Skin99"));
    EXPECT_EQ(view->skeleton.skinName(), "Bare");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no skin named 'Skin99'"));
    EXPECT_FALSE(view->animationState.SetAnimation(0, "fly", true));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no animation named 'fly'"));
    EXPECT_EQ(view->animationState.GetCurrent(0)->animationName(), "animation");
}

TEST_F(SkeletonTest, LoopingAnimationCompletesEveryLoopAndMovesTheSlot) {
    SkeletonAnimation* view = Make();
    std::vector<std::string> seen;
    auto entry = view->animationState.SetAnimation(0, "animation", true);
    // This callback belongs to the one entry, while the listener below hears the events of the
    // whole animation state. Both write to one list, so the order between them is tested too.
    entry->Complete = [&](TrackEntry& e) { seen.push_back("complete " + e.animationName()); };
    view->animationState.AddEventListener(
        [&](TrackEntry&, const std::string& name) { seen.push_back(name); });
    Step(16); // ~0.246 s
    // 16 frames are 16 / 65 = 0.246 s. The slot rises 0.2 in 0.5 s, which puts it near 0.098, and
    // at 90 degrees a second it has turned about 22.2.
    EXPECT_NEAR(view->skeleton.FindSlot("body")->position.y, 0.2f * (16.0f / 65.0f) / 0.5f, 0.01f);
    EXPECT_NEAR(view->skeleton.FindSlot("body")->rotation, 90.0f * 16.0f / 65.0f, 0.5f);
    EXPECT_TRUE(seen.empty());
    Step(119); // ~2.08 s: two loops done
    // 135 frames in all make 2.08 s: the third loop has begun but not yet reached its "top" event.
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "complete animation", "top", "complete animation"}));
}

TEST_F(SkeletonTest, OneShotCompletesOnceThenTheQueueGoesOn) {
    SkeletonAnimation* view = Make();
    int completions = 0;
    view->animationState.AddCompleteListener([&](TrackEntry& e) {
        // The listener hears every entry on the state, so the name keeps completions of the queued
        // loop out of the count.
        if (e.animationName() == "Open")
            ++completions;
    });
    view->animationState.SetAnimation(0, "Open", false);
    view->animationState.AddAnimation(0, "animation", true);
    EXPECT_FLOAT_EQ(data->FindAnimation("Open")->duration, 0.5f);
    Step(20); // 0.31 s: the picture switched at 0.25 s, the colour fades
    EXPECT_EQ(Body(view), sprites->Find("Dot"));
    EXPECT_LT(view->skeleton.FindSlot("body")->color.a, 0.5f);
    Step(20); // 0.62 s
    EXPECT_EQ(completions, 1);
    // 40 frames are 0.615 s, past the 0.5 s of "Open", so the queued animation has taken over the
    // track.
    EXPECT_EQ(view->animationState.GetCurrent(0)->animationName(), "animation");
    EXPECT_EQ(Body(view), sprites->Find("White")) << "the next animation shows the skin's picture again";
}

TEST_F(SkeletonTest, RealTimePlaybackIgnoresThePause) {
    SkeletonAnimation* scaled = Make();
    SkeletonAnimation* real = Make();
    real->unscaledTime = true;
    scaled->animationState.SetAnimation(0, "animation", true);
    real->animationState.SetAnimation(0, "animation", true);
    Time::SetTimeScale(0.0f);
    Step(13);
    // The time scale is global, so it is put back before the checks. The 13 frames last 13 / 65 =
    // 0.2 s of real time.
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(scaled->animationState.GetCurrent(0)->trackTime, 0.0f);
    EXPECT_NEAR(real->animationState.GetCurrent(0)->trackTime, 0.2f, 1e-3f);
}

TEST_F(SkeletonTest, RendererSwitchAndBounds) {
    SkeletonAnimation* view = Make();
    view->skeleton.SetSkin("Red");
    view->animationState.Apply(view->skeleton);
    Step();
    EXPECT_TRUE(rendertest::Near(PixelAtWorld({0.0f, 0.0f}), Color::Red()));
    Rect b = view->bounds();
    EXPECT_NEAR(b.xMin(), -0.5f, 1e-3f);
    EXPECT_NEAR(b.yMax(), 0.5f, 1e-3f);
    EXPECT_LT(b.yMin(), -0.5f) << "the string hangs below the body";
    // The burst hides the balloon by switching its renderer off.
    view->SetEnabled(false);
    // Without this step the check would read the kept pixels of the frame that still showed the
    // balloon.
    Step();
    EXPECT_FALSE(rendertest::Near(PixelAtWorld({0.0f, 0.0f}), Color::Red()));
}

TEST(RenderContent, ShippedDescriptionsLoadCleanly) {
    Assets::Init(Assets::ResolveContentDir());
    LogCapture log;
    for (const char* address : {"EngineTestSprites", "EngineTestSkeleton", "ExampleBalloons",
                                "ExampleBalloonSkeleton", "Gradient", "ExampleBalloons[Skin04]"})
        EXPECT_TRUE(Assets::LoadSync(address)) << address;
    // A load can return an object and still log a problem, so the log is checked as well as the
    // results.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    auto gradient = Assets::LoadSync<Material>("Gradient");
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->shader, ShaderKind::Gradient);
    Assets::Shutdown();
}

} // namespace
