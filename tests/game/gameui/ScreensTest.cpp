// The sample game screen and pause popup from content/, driven through the screen harness: taps by path,
// the navigator's stack, the back key, and a screenshot of the popup over the screen.

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Toggle.h"
#include "game/Scripts/UI/PopupNames.h"
#include "game/Scripts/UI/QorController.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace eng;
using Lines = std::vector<std::string>;

namespace {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<bgtest::ScreenHarness>();
        ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
        h->Step(1);
        h->log().Clear();
    }
    void TearDown() override { h.reset(); }
    std::unique_ptr<bgtest::ScreenHarness> h;
};

TEST_F(ScreensTest, TheSampleScenesLoadWithoutProblems) {
    for (const char* address : {"ScreenGame", "PopupPause"}) {
        auto scene = Assets::LoadSync<SceneAsset>(address);
        ASSERT_TRUE(scene) << address;
        EXPECT_EQ(scene->ProblemCount(), 0) << address;
    }
    auto toggle = Assets::LoadSync<Prefab>("UIToggleSwitch");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->ProblemCount(), 0);
    EXPECT_FALSE(h->log().Contains(LogLevel::Error, ""));
}

TEST_F(ScreensTest, ThePauseButtonOpensThePausePopupAndResumeClosesIt) {
    ASSERT_TRUE(h->Tap("ScreenGame/btnPause"));
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->TopScene(), PopupNames::PAUSE);
    EXPECT_EQ(h->PopupStack(), (Lines{"PopupPause"}));
    EXPECT_EQ(h->LabelText("PopupPause/txtTitle"), "PAUSED");
    EXPECT_EQ(h->LabelText("PopupPause/btnResume"), "RESUME");
    // The dim layer catches taps meant for the screen below.
    ASSERT_TRUE(h->Tap("ScreenGame/btnPause"));
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->PopupStack(), (Lines{"PopupPause"}));
    ASSERT_TRUE(h->Tap("PopupPause/btnResume"));
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_TRUE(h->PopupStack().empty());
    EXPECT_EQ(h->TopScene(), ScreenNames::GAME);
    EXPECT_EQ(h->Find("PopupPause/btnResume"), nullptr) << "the cached popup is inactive";
}

TEST_F(ScreensTest, TwoOpensOfThePausePopupWhileTheFirstAnimates) {
    ASSERT_TRUE(h->Tap("ScreenGame/btnPause"));
    // The second press lands during the first open's show animation: the shield takes it. Asked for in
    // code instead, it waits, finds the popup open and waits for it to close.
    h->navigator()->OpenPopup(PopupNames::PAUSE);
    ASSERT_TRUE(
        h->RunUntil([&] { return h->TopScene() == "PopupPause" && !h->navigator()->IsShieldRaised(); }));
    EXPECT_EQ(h->navigator()->PendingRequests(), 1);
    h->PressBack();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(h->PopupStack(), (Lines{"PopupPause"})) << "opened again after its close";
    EXPECT_EQ(h->navigator()->VisibleDimLayers(), 1);
    h->PressBack();
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_TRUE(h->PopupStack().empty());
}

TEST_F(ScreensTest, TogglesOfThePausePopupSwitch) {
    ASSERT_TRUE(h->OpenPopup(PopupNames::PAUSE));
    auto* toggle = h->Find("PopupPause/toggleSound")->GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());
    ASSERT_TRUE(h->Tap("PopupPause/toggleSound"));
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ScreensTest, ScreenshotOfThePausePopupOverTheGameScreen) {
    // Something of a level behind the screen: a sky and two balloons.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = {0.45f, 0.75f, 0.95f, 1.0f};
    camera->orthographicSize = 4.8f;
    for (int i = 0; i < 2; ++i) {
        GameObject* b = GameObject::Create("Balloon" + std::to_string(i));
        b->transform()->SetPosition({i == 0 ? -1.7f : 1.8f, i == 0 ? -3.5f : 3.0f});
        b->transform()->SetLocalScale({1.6f, 1.6f});
        b->AddComponent<SpriteRenderer>()->sprite =
            Assets::LoadSync<Sprite>(i == 0 ? "ExampleBalloons[Skin01]" : "ExampleBalloons[Skin02]");
    }
    ASSERT_TRUE(h->Tap("ScreenGame/btnPause"));
    ASSERT_TRUE(h->RunUntilIdle());
    h->Step(1);
    // BG_ARTIFACT_DIR keeps the picture for a person to look at; by default it goes to the temp folder.
    const char* dir = std::getenv("BG_ARTIFACT_DIR");
    std::filesystem::path out =
        dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(out);
    std::string error;
    ASSERT_TRUE(h->Screenshot((out / "popup_over_screen.png").string(), &error)) << error;

    std::vector<std::uint32_t> pixels;
    int w = 0, hh = 0;
    ASSERT_TRUE(RenderModuleDevice()->ReadScreen(pixels, w, hh));
    auto at = [&](int x, int yFromBottom) {
        return pixels[static_cast<size_t>((hh - 1 - yFromBottom) * w + x)];
    };
    auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    // The sky in a corner is darkened by the dim layer (0.7 black): about 30 % of its blue is left.
    std::uint32_t corner = at(10, 10);
    EXPECT_LT(channel(corner, 0), 0.45 * 242);
    EXPECT_GT(channel(corner, 0), 0.15 * 242);
    // The panel in the middle is bright.
    std::uint32_t panel = at(270, 700);
    EXPECT_GT(channel(panel, 16), 200);
    EXPECT_GT(channel(panel, 8), 200);
}

} // namespace
