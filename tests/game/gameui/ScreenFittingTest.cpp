// Screen fitting: ScaleObject and its foldable diagnostic, UIScaler, UISaveZone with the mended stretch of
// ignored children, and the "ACTIVE_UI" debug switch.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Observer.h"
#include "game/Scripts/UI/ScaleObject.h"
#include "game/Scripts/UI/UIActiveObject.h"
#include "game/Scripts/UI/UIManager.h"
#include "game/Scripts/UI/UISaveZone.h"
#include "game/Scripts/UI/UIScaler.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Compares the sizes, anchors and transparency that the fitting components produce with
// hand-computed values for given screens. The scale table calls ComputeScale directly and needs no
// harness. The other tests call ScreenFittingTest::Make first, because h is null until then, and
// call it again for each further screen size. Objects belong to the harness they were made under,
// so loops over sizes build new ones after each Make.
TEST(ScaleObject, FitFactorTable) {
    struct Case {
        float w, h;
        bool clamp;
        float expected;
    };
    // The clamped rows agree with the larger of clamped ratio / ratio and the ratio itself, where
    // ratio is w / h. For 1080x1920 that is max(0.5 / 0.5625, 0.5625) = 0.8889. For 1536x2048 it
    // is max(0.5 / 0.75, 0.75) = 0.75, and for 720x2400 it is 0.33 / 0.3 = 1.1.
    const Case cases[] = {
        {1080, 2400, true, 0.99999994f}, // ratio 0.45 stays; single precision lands just under 1
        {1080, 1920, true, 0.8888889f},  // 0.5625 clamps to 0.5
        {1536, 2048, true, 0.75f},       // the raw ratio wins
        {720, 2400, true, 1.1f},         // 0.3 jumps to 0.33
        {2048, 1536, true, 1.3333334f},  // landscape
        {1200, 3000, true, 1.0f},        // exactly 0.4: no jump
        {720, 2400, false, 1.0f},        // unclamped: max(1, W / H)
        {2048, 1536, false, 1.3333334f},
    };
    for (const Case& c : cases) {
        // A new object per case, so fields written by one computation cannot carry over into the
        // next.
        ScaleObject s;
        s.needClamp = c.clamp;
        EXPECT_FLOAT_EQ(s.ComputeScale(c.w, c.h), c.expected)
            << c.w << "x" << c.h << (c.clamp ? "" : " unclamped");
        EXPECT_FLOAT_EQ(s.sceneHeight, 1.0f);
    }
    ScaleObject s;
    // The base scale multiplies the fitted factor: 2 * 1.1 = 2.2. sceneWidth then holds the ratio
    // after the jump, 0.33 rather than 0.3.
    s.baseScale = 2.0f;
    EXPECT_FLOAT_EQ(s.ComputeScale(720, 2400), 2.2f);
    EXPECT_FLOAT_EQ(s.sceneWidth, 0.33f);
}

class ScreenFittingTest : public ::testing::Test {
protected:
    /// A harness drawing nothing, so the screen size can be set per case.
    void Make(int w, int hgt, SafeAreaInsets insets = {}) {
        // The old harness must be gone before the new one is built. Without this reset,
        // make_unique would construct the second while the first was still alive, as the
        // assignment destroys the old one only afterwards.
        h.reset();
        bgtest::HarnessOptions o;
        o.render = false;
        o.navigator = false;
        o.width = w;
        o.height = hgt;
        o.safeArea = insets;
        h = std::make_unique<bgtest::ScreenHarness>(o);
    }
    void TearDown() override { h.reset(); }
    std::unique_ptr<bgtest::ScreenHarness> h;
};

TEST_F(ScreenFittingTest, ScaleObjectRefitsEveryFrame) {
    Make(720, 2400);
    GameObject* go = GameObject::Create("Play area");
    go->AddComponent<ScaleObject>();
    // Nothing calls the component directly; one frame is enough for it to apply the 720x2400
    // factor from the table, equally on x and y.
    h->Step(1);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.1f);
    EXPECT_FLOAT_EQ(go->transform()->localScale().y, 1.1f);
}

TEST_F(ScreenFittingTest, CheckAspectRatioNamesFoldedScreens) {
    // 2100 / 900 is 2.333, logged with two decimals as 2.33.
    Make(2100, 900);
    ScaleObject s;
    EXPECT_TRUE(s.CheckAspectRatio());
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "Aspect Ratio: 2.33:1"));
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "This is a Z Fold 1 or Z Flip 2/3/4 when folded."));
    // The same ScaleObject is asked again, so the different answer must come from the new screen
    // size and not from its own state.
    Make(1080, 1920);
    EXPECT_FALSE(s.CheckAspectRatio());
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "Aspect Ratio: 0.56:1"));
    EXPECT_TRUE(
        h->log().Contains(LogLevel::Info, "Aspect ratio does not match a known Z Fold/Z Flip device."));
    // An exact half rounds away from zero: 10:16 tablets read 0.63, not printf's 0.62.
    struct Case {
        int w, h;
        const char* line;
    };
    // Both 1600 / 2560 = 0.625 and 2176 / 1024 = 2.125 are exact in binary, so they are true
    // halves and must give 0.63 and 2.13. The middle row checks that the trailing zero of 1.60 is
    // kept.
    const Case cases[] = {{1600, 2560, "Aspect Ratio: 0.63:1"},
                          {2560, 1600, "Aspect Ratio: 1.60:1"},
                          {2176, 1024, "Aspect Ratio: 2.13:1"}};
    for (const Case& c : cases) {
        Make(c.w, c.h);
        EXPECT_FALSE(s.CheckAspectRatio());
        EXPECT_TRUE(h->log().Contains(LogLevel::Info, c.line)) << c.w << "x" << c.h;
    }
}

TEST_F(ScreenFittingTest, UIScalerMatchesWidthOnNarrowScreensAndHeightOnWideOnes) {
    struct Case {
        int w, h;
        float match;
    };
    // The width-to-height ratios are 0.45, 0.5625, 0.75 and 0.45. The switch lies above 0.45 and
    // no higher than 0.5625, so a screen with exactly the reference shape matches height.
    const Case cases[] = {{1080, 2400, 0.0f}, {1080, 1920, 1.0f}, {1536, 2048, 1.0f}, {720, 1600, 0.0f}};
    for (const Case& c : cases) {
        Make(c.w, c.h);
        GameObject* go = GameObject::Create("Canvas", nullptr, true);
        go->AddComponent<Canvas>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        auto* fit = go->AddComponent<UIScaler>();
        fit->Setup();
        EXPECT_EQ(scaler->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->referenceResolution, (Vec2{1080, 1920}));
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    }
    // Without a canvas scaler: one red line, nothing changed.
    GameObject* bare = GameObject::Create("Bare", nullptr, true);
    bare->AddComponent<UIScaler>()->Setup();
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, "<color=red>CanvasScaler not found"));
}

TEST_F(ScreenFittingTest, SafeZoneFitsTheSafeAreaAndStretchesIgnoredChildrenOverTheScreen) {
    // The insets are left, top, right and bottom, as the zone's expected rectangle shows. All four
    // differ, so mixing up two sides would fail.
    Make(1080, 1920, {30, 90, 50, 60});
    GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    GameObject* zone = GameObject::Create("SafeZone", canvas->transform(), true);
    // Anchors from 0 to 1 with no size delta make a rectangle that fills its parent. The zone
    // starts as the whole canvas, and the backdrop starts as the whole zone.
    zone->rectTransform()->anchorMin = {0, 0};
    zone->rectTransform()->anchorMax = {1, 1};
    zone->rectTransform()->sizeDelta = {0, 0};
    GameObject* backdrop = GameObject::Create("Backdrop", zone->transform(), true);
    backdrop->rectTransform()->anchorMin = {0, 0};
    backdrop->rectTransform()->anchorMax = {1, 1};
    backdrop->rectTransform()->sizeDelta = {0, 0};
    GameObject* banner = GameObject::Create("Banner", zone->transform(), true);
    // Anchored to the top tenth of its parent. Laid out in the fitted zone it would start at 60 +
    // 0.9 * 1770 = 1653, but as an ignored child it must start at 1920 * 0.9 = 1728.
    banner->rectTransform()->anchorMin = {0, 0.9f};
    banner->rectTransform()->anchorMax = {1, 1};
    banner->rectTransform()->sizeDelta = {0, 0};
    auto* fit = zone->AddComponent<UISaveZone>();
    fit->ignoreSaveZone = true;
    fit->ignoreObjs = {backdrop->rectTransform(), banner->rectTransform()};

    auto rectOf = [](GameObject* g) {
        // Layout is resolved before the read, so the rectangle reflects the anchors that Setup has
        // just written.
        UISystem::Resolve();
        return UILayout::ScreenRect(g->rectTransform());
    };
    // The second pass starts from anchors the first has already rewritten. A stretch computed from
    // those instead of the original ones would drift, and the same expectations would then fail.
    for (int run = 0; run < 2; ++run) {
        fit->Setup();
        Rect z = rectOf(zone);
        EXPECT_NEAR(z.x, 30, 1e-2f);
        EXPECT_NEAR(z.y, 60, 1e-2f);
        EXPECT_NEAR(z.w, 1080 - 30 - 50, 1e-2f);
        EXPECT_NEAR(z.h, 1920 - 90 - 60, 1e-2f);
        // The backdrop covers the whole screen, insets and all, and Setup run again changes nothing.
        Rect b = rectOf(backdrop);
        EXPECT_NEAR(b.x, 0, 1e-2f) << "run " << run;
        EXPECT_NEAR(b.y, 0, 1e-2f);
        EXPECT_NEAR(b.w, 1080, 1e-2f);
        EXPECT_NEAR(b.h, 1920, 1e-2f);
        // A child on the top tenth of the screen keeps that place on the screen.
        Rect t = rectOf(banner);
        EXPECT_NEAR(t.y, 1920 * 0.9f, 1e-2f);
        EXPECT_NEAR(t.yMax(), 1920, 1e-2f);
    }
}

TEST_F(ScreenFittingTest, SafeZoneWithoutInsetsChangesNothingVisible) {
    // Uses Make's default insets of zero, so the safe area is the whole screen. The anchors are
    // compared exactly, without a tolerance.
    Make(540, 960);
    GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    GameObject* zone = GameObject::Create("SafeZone", canvas->transform(), true);
    GameObject* child = GameObject::Create("Child", zone->transform(), true);
    child->rectTransform()->anchorMin = {0, 0};
    child->rectTransform()->anchorMax = {1, 1};
    child->rectTransform()->sizeDelta = {0, 0};
    auto* fit = zone->AddComponent<UISaveZone>();
    fit->ignoreSaveZone = true;
    fit->ignoreObjs = {child->rectTransform()};
    h->Step(1); // Setup runs before the first frame
    EXPECT_EQ(zone->rectTransform()->anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(zone->rectTransform()->anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(child->rectTransform()->anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(child->rectTransform()->anchorMax, (Vec2{1, 1}));
}

TEST_F(ScreenFittingTest, DebugSwitchHidesAndShowsMarkedElements) {
    Make(540, 960);
    GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    auto* a = GameObject::Create("A", canvas->transform(), true)->AddComponent<UIActiveObject>();
    auto* b = GameObject::Create("B", canvas->transform(), true)->AddComponent<UIActiveObject>();
    auto* manager = GameObject::Create("Debug")->AddComponent<UIManager>();
    // The elements' canvas groups are not assigned by the test; they are checked only after this
    // frame has let the components start.
    h->Step(1);
    ASSERT_TRUE(a->canvasGroup);
    EXPECT_FLOAT_EQ(a->canvasGroup->alpha, 1.0f);
    // Each click flips enabledUI and reaches every marked element. The first turns the interface
    // off, so alpha falls to 0 on both.
    manager->OnClickActiveUI();
    EXPECT_FALSE(manager->enabledUI);
    EXPECT_FLOAT_EQ(a->canvasGroup->alpha, 0.0f);
    EXPECT_FLOAT_EQ(b->canvasGroup->alpha, 0.0f);
    EXPECT_TRUE(a->canvasGroup->interactable) << "hidden elements keep taking input";
    manager->OnClickActiveUI();
    EXPECT_FLOAT_EQ(a->canvasGroup->alpha, 1.0f);
    // One error line per click, and no other error so far.
    EXPECT_EQ(h->log().Count(LogLevel::Error), 2);
    EXPECT_TRUE(h->log().Contains(LogLevel::Error, "click enabled UI"));

    // A destroyed element is no longer called; one made later starts untouched until the next switch.
    Destroy(b->gameObject());
    // Destroy is deferred, so a frame must pass before the element is really gone and the next
    // switch can be tested without it.
    h->Step(1);
    auto* c = GameObject::Create("C", canvas->transform(), true)->AddComponent<UIActiveObject>();
    h->Step(1);
    EXPECT_FLOAT_EQ(c->canvasGroup->alpha, 1.0f);
    manager->OnClickActiveUI();
    EXPECT_FLOAT_EQ(c->canvasGroup->alpha, 0.0f);

    // A payload that is not a bool is reported and changes nothing.
    h->log().Clear();
    // Goes straight to the observer, past the manager, with a string where listeners expect a
    // bool. Alpha was 0 after the last click, so staying at 0 shows that the message was not taken
    // as true.
    KilnBase::DesignPattern::Observer::Instance().Notify("ACTIVE_UI", std::string("yes"));
    EXPECT_TRUE(h->log().Contains(LogLevel::Error, "not a bool"));
    EXPECT_FLOAT_EQ(a->canvasGroup->alpha, 0.0f);
    // Leave the shared observer as it was found.
    manager->OnClickActiveUI();
    // The observer is shared between tests, so the listening elements are destroyed at once rather
    // than left for a later frame.
    DestroyImmediate(a->gameObject());
    DestroyImmediate(c->gameObject());
}

} // namespace
