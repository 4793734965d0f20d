// Rectangles from anchors, the canvas scaler, canvas groups, hit testing in draw order, what images and
// labels draw, layout groups with a content size fitter, and the safe-area setting.

#include "engine/core/Time.h"
#include "engine/render/RenderDevice.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIParticleSystem.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

// Allows a thousandth of a pixel per field, because the expected numbers come out of float scaling
// and pivot arithmetic. It uses EXPECT, not ASSERT, so one wrong field does not hide the others.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.w, w, 1e-3f);
    EXPECT_NEAR(r.h, h, 1e-3f);
}

// Runs the scaler on its own, without a canvas. No row sets a reference size, so the expected
// factors rest on the scaler's default: 540 wide gives 0.5, which means a reference width of 1080.
TEST(CanvasScaler, ScaleFactorTable) {
    struct Case {
        float w, h;
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        // Weighs the two ratios: 0 takes the width's, 1 takes the height's. The Expand and Shrink
        // rows leave it at 0.
        float matchValue;
        float expected;
    };
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // On a 1080 x 2400 screen the width ratio is 1080 / 1080 = 1 and the height ratio 2400 / 1920
    // = 1.25. Matching picks one by its weight, Expand takes the smaller and Shrink the larger, so
    // that one screen size tells the modes apart.
    const Case cases[] = {
        {540, 960, M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.0f, 0.5f},
        {1080, 1920, M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1.0f, 1.0f},
        {1080, 2400, M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.0f, 1.0f},
        {1080, 2400, M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1.0f, 1.25f},
        // Halfway on a log scale between twice as wide (2) and as tall (1): the square root of 2.
        {2160, 1920, M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {1080, 2400, M::ScaleWithScreenSize, S::Expand, 0.0f, 1.0f},
        {1080, 2400, M::ScaleWithScreenSize, S::Shrink, 0.0f, 1.25f},
        {1080, 2400, M::ConstantPixelSize, S::MatchWidthOrHeight, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        CanvasScaler s;
        s.uiScaleMode = c.mode;
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.matchValue;
        // Set for all rows on purpose. The ConstantPixelSize row must return this 2, and in the
        // other rows a factor that leaked into the result would show up.
        s.scaleFactor = 2.0f;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.expected, 1e-5f)
            << c.w << "x" << c.h << " match " << c.matchValue;
    }
}

// Gives each test a fresh harness and one root canvas. A test hangs objects under the canvas, sets
// their public fields, resolves the UI, and then reads rectangles, the resolved frame or the draw
// lists. Field changes are followed by a new resolve wherever a rectangle or a frame is read
// again.
class UILayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        bgtest::HarnessOptions o;
        o.render = false;
        // The mask test counts exactly one draw list, so no canvas but the ones a test makes may
        // draw here.
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        canvas = MakeCanvas();
    }
    void TearDown() override { h.reset(); }
    // Resolves first, so the answer includes all fields changed since the last call. The rectangle
    // is in screen pixels with y growing upwards, not in canvas units.
    Rect ScreenRectOf(GameObject* go) {
        UISystem::Resolve();
        return UILayout::ScreenRect(go->rectTransform());
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
    // Not owned by the fixture. It must not be used after TearDown has released the harness.
    GameObject* canvas = nullptr;
};

TEST_F(UILayoutTest, AnchorsPivotAndScaleResolveToScreenPixels) {
    // 540 x 960 shows the 1080 x 1920 canvas at half size.
    ExpectRect(ScreenRectOf(canvas), 0, 0, 540, 960);
    // Size comes first, then position, with the anchor left at the parent's centre. In pixels the
    // size is 100 x 50 and the offset 50, 25, so the middle lies at 320, 505 and the lower-left
    // corner at 270, 480.
    GameObject* centred = MakeRect("Centred", canvas, {200, 100}, {100, 50});
    ExpectRect(ScreenRectOf(centred), 270 + 50 - 50, 480 + 25 - 25, 100, 50);
    GameObject* inset = MakeStretched("Inset", canvas);
    // With stretched anchors sizeDelta is added to the parent's size: 1080 - 100 = 980 units wide,
    // 50 units in on each side. Halved for the screen that is an inset of 25 and a width of 490.
    inset->rectTransform()->sizeDelta = {-100, -100};
    ExpectRect(ScreenRectOf(inset), 25, 25, 490, 910);
    GameObject* corner = MakeRect("Corner", canvas, {40, 60}, {10, 20}, {0, 0});
    // With anchor and pivot both in the lower-left corner the position is the corner itself: 10,
    // 20 units become 5, 10 pixels, with no half size to take off.
    corner->rectTransform()->pivot = {0, 0};
    ExpectRect(ScreenRectOf(corner), 5, 10, 20, 30);
    // A scaled parent scales its children about its pivot.
    centred->transform()->SetLocalScale({2, 2});
    GameObject* child = MakeStretched("Child", centred);
    // The child fills its parent, 100 x 50 pixels, and the parent's scale doubles that about the
    // parent's middle at 320, 505. Half the new size is taken off that point.
    ExpectRect(ScreenRectOf(child), 320 - 100, 505 - 50, 200, 100);
    // A root canvas's rectangle follows the screen, whatever its transform says.
    EXPECT_EQ(canvas->rectTransform()->sizeDelta, (Vec2{1080, 1920}));
}

// Nests two groups around a single leaf, so that alpha and interactability can each be followed
// through both levels, with the inner group listening to the outer one and without.
TEST_F(UILayoutTest, CanvasGroupsMultiplyAndGateInteraction) {
    GameObject* outer = MakeStretched("Outer", canvas);
    GameObject* inner = MakeStretched("Inner", outer);
    GameObject* leaf = MakeStretched("Leaf", inner);
    auto* image = leaf->AddComponent<Image>();
    auto* button = leaf->AddComponent<Selectable>();
    auto* g1 = outer->AddComponent<CanvasGroup>();
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    g2->alpha = 0.5f;
    // Looks up the alpha that the resolved frame holds for the leaf's image, and not the image's
    // own colour. The -1 for an image absent from the frame cannot be mistaken for a real alpha.
    auto alphaOf = [&] {
        const UIFrame& f = UISystem::Resolve();
        for (auto& b : f.batches)
            for (auto& e : b.graphics)
                if (e.graphic == image)
                    return e.node.alpha;
        return -1.0f;
    };
    // Both groups apply: 0.5 * 0.5. Once the inner group ignores its parents only its own 0.5 is
    // left.
    EXPECT_FLOAT_EQ(alphaOf(), 0.25f);
    g2->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(alphaOf(), 0.5f);
    EXPECT_TRUE(button->IsInteractable());
    // From here on nothing resolves the UI again, so IsInteractable has to follow the groups'
    // present fields and not the state of the last frame.
    g1->interactable = false;
    EXPECT_TRUE(button->IsInteractable()) << "the inner group ignores the outer one";
    g2->ignoreParentGroups = false;
    EXPECT_FALSE(button->IsInteractable());
}

// Stacks centred squares of different sizes, so that moving the point sideways leaves them one
// after the other. In pixels, half the side is 25 for Top, 50 for Front and 100 for Back, while
// Everything fills the screen.
TEST_F(UILayoutTest, HitsAreTestedTopmostFirst) {
    GameObject* back = MakeRect("Back", canvas, {400, 400});
    back->AddComponent<Image>();
    GameObject* front = MakeRect("Front", canvas, {200, 200});
    auto* frontImage = front->AddComponent<Image>();
    // The second argument is the sorting order. At 5 this canvas lies above the fixture's one, and
    // the canvas at -5 lies below it.
    GameObject* overlay = MakeCanvas("Overlay", 5);
    GameObject* top = MakeRect("Top", overlay, {100, 100});
    top->AddComponent<Image>();
    // An overlay canvas made later but sorted higher... and one made earlier but sorted lower.
    GameObject* under = MakeCanvas("Under", -5);
    MakeStretched("Everything", under)->AddComponent<Image>();

    Vec2 centre{270, 480};
    // Resolves again for each query, so changes to flags and activity made between two checks
    // count. A miss becomes a word, which keeps a failure message readable.
    auto hit = [&](Vec2 p) {
        GameObject* g = EventSystem::Raycast(UISystem::Resolve(), p).gameObject;
        return g ? g->name : std::string("nothing");
    };
    EXPECT_EQ(hit(centre), "Top");
    // 35 pixels to the side is past Top's 25 but within Front's 50. The next point, at 75, is past
    // Front too and still within Back's 100.
    EXPECT_EQ(hit(centre + Vec2{35, 0}), "Front");
    EXPECT_EQ(hit(centre + Vec2{75, 0}), "Back");
    EXPECT_EQ(hit({5, 5}), "Everything");
    // Front is still in the scene and still on top at this point, but the ray has to pass through
    // it to the next graphic below.
    frontImage->raycastTarget = false;
    EXPECT_EQ(hit(centre + Vec2{35, 0}), "Back");
    // Put back first, so that the following check depends on the canvas group alone.
    frontImage->raycastTarget = true;
    front->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(hit(centre + Vec2{35, 0}), "Back");
    overlay->SetActive(false);
    // With the overlay switched off, Top is gone, and Front is still let through by its group,
    // which leaves Back.
    EXPECT_EQ(hit(centre), "Back");
}

// The child is far wider than the mask: 500 pixels, from x 20 to 520, against a view from 220 to
// 320. That leaves points which are inside the child and outside the mask.
TEST_F(UILayoutTest, AMaskClipsDrawingAndHits) {
    GameObject* view = MakeRect("View", canvas, {200, 200});
    view->AddComponent<RectMask>();
    GameObject* inside = MakeRect("Wide", view, {1000, 100});
    inside->AddComponent<Image>();
    const UIFrame& f = UISystem::Resolve();
    EXPECT_EQ(EventSystem::Raycast(f, {270 + 40, 480}).gameObject, inside);
    // x = 470 lies within the child's own rectangle, so only the mask can turn this hit away.
    EXPECT_EQ(EventSystem::Raycast(f, {270 + 200, 480}).gameObject, nullptr) << "outside the mask";
    auto lists = UISystem::BuildDrawLists();
    ASSERT_EQ(lists.size(), 1u);
    // One command for the one image: the mask adds none of its own and shows up just as the clip
    // on its child's command.
    ASSERT_EQ(lists[0].commands.size(), 1u);
    EXPECT_TRUE(lists[0].commands[0].clipped);
    // The clip is in screen pixels: 200 units become 100, centred on 270, 480.
    ExpectRect(lists[0].commands[0].clip, 220, 430, 100, 100);
}

// Checks linear fills as quads and radial fills as triangle meshes. The quads' rectangles are in
// canvas units about the pivot, so the full bar is -200, -50, 400, 100, while the mesh vertices
// further down are in screen pixels.
TEST_F(UILayoutTest, FilledImagesDrawTheirShare) {
    GameObject* bar = MakeRect("Bar", canvas, {400, 100});
    auto* image = bar->AddComponent<Image>();
    image->type = Image::Type::Filled;
    auto draw = [&] {
        UISystem::Resolve();
        auto lists = UISystem::BuildDrawLists();
        // Copies the commands out, since the lists die with this call. No list at all and a list
        // without commands both come back empty.
        return lists.empty() ? std::vector<UIDrawCommand>{} : lists[0].commands;
    };
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect rect;
        Rect uv;
    };
    // The uv is cut by the same share as the rectangle, so the picture is uncovered and not
    // squeezed. A quarter from the right covers 400 * 0.25 = 100 units starting at 200 - 100 =
    // 100, and its uv starts at 0.75. The last row shows an amount of 7 treated as 1.
    const Case linear[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-200, -50, 100, 100}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {100, -50, 100, 100}, {0.75f, 0, 0.25f, 1}},
        {Image::FillMethod::Vertical, 0, 0.5f, {-200, -50, 400, 50}, {0, 0, 1, 0.5f}},
        {Image::FillMethod::Vertical, 1, 0.5f, {-200, 0, 400, 50}, {0, 0.5f, 1, 0.5f}},
        {Image::FillMethod::Horizontal, 0, 7.0f, {-200, -50, 400, 100}, {0, 0, 1, 1}},
    };
    for (const Case& c : linear) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        auto cmds = draw();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].kind, UIDrawCommand::Kind::Quad);
        // Exact comparison works here because the quarters and halves in the table have exact
        // float values.
        EXPECT_EQ(cmds[0].rect, c.rect) << "method " << static_cast<int>(c.method) << " origin " << c.origin;
        EXPECT_EQ(cmds[0].uv, c.uv);
    }
    // An empty fill must emit no command, not a quad without width.
    image->fillAmount = 0.0f;
    EXPECT_TRUE(draw().empty());

    // A quarter of a radial fill from the bottom, clockwise: two triangles through the lower-left corner,
    // covering a quarter of the rectangle.
    image->fillMethod = Image::FillMethod::Radial360;
    image->fillOrigin = 0;
    image->fillAmount = 0.25f;
    // A square of 100 x 100 pixels around 270, 480, so a quarter turn covers a quarter of the
    // area, 2500 square pixels.
    bar->rectTransform()->sizeDelta = {200, 200};
    auto cmds = draw();
    ASSERT_EQ(cmds.size(), 1u);
    ASSERT_EQ(cmds[0].kind, UIDrawCommand::Kind::Mesh);
    ASSERT_EQ(cmds[0].vertices.size(), 6u);
    float area = 0.0f;
    // The vertices come as plain triples without indices. Each triangle adds half the absolute
    // cross product of two of its edges, so the winding does not matter.
    for (size_t i = 0; i < 6; i += 3) {
        Vec2 a = cmds[0].vertices[i].position, b = cmds[0].vertices[i + 1].position,
             c = cmds[0].vertices[i + 2].position;
        area += std::fabs((b - a).x * (c - a).y - (b - a).y * (c - a).x) * 0.5f;
        // Clockwise from the bottom leads to the left, so no vertex may pass the middle at x =
        // 270. The area alone would be just as right for a fill in the wrong direction.
        for (size_t k = i; k < i + 3; ++k)
            EXPECT_LE(cmds[0].vertices[k].position.x, 270.0f + 1e-3f) << "left half";
    }
    EXPECT_NEAR(area, 100.0f * 100.0f * 0.25f, 1e-2f);
}

TEST_F(UILayoutTest, LabelsDrawTheirTextAndNothingWhenInvisible) {
    GameObject* go = MakeRect("Title", canvas, {600, 120});
    auto* label = go->AddComponent<Label>();
    label->text = "<color=#FFCC00>PAUSED</color>";
    label->fontSize = 80;
    label->alignment = TextAnchor::MiddleCenter;
    UISystem::Resolve();
    auto lists = UISystem::BuildDrawLists();
    // at(0) throws when there is no list, which fails the test at this point, before anything is
    // indexed.
    ASSERT_EQ(lists.at(0).commands.size(), 1u);
    const UIDrawCommand& cmd = lists[0].commands[0];
    EXPECT_EQ(cmd.kind, UIDrawCommand::Kind::Text);
    // The command carries the text with its colour tag still in it: building the list does not
    // strip markup.
    EXPECT_EQ(cmd.text, label->text);
    EXPECT_EQ(cmd.alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->raycastTarget) << "captions leave presses to their button";
    // There is no Resolve call after this change, so it has to show in the very next
    // BuildDrawLists. The canvas still has its list then, just without commands.
    label->color.a = 0.0f;
    EXPECT_TRUE(UISystem::BuildDrawLists().at(0).commands.empty());
}

TEST_F(UILayoutTest, LayoutGroupPlacesChildrenAndTheFitterSizesTheContent) {
    // Anchor and pivot both sit at the middle of the left edge, so the content grows to the right
    // only and its left edge stays at x = 0, which the positions below rely on.
    GameObject* content = MakeRect("Content", canvas, {0, 200}, {}, {0, 0.5f});
    content->rectTransform()->pivot = {0, 0.5f};
    auto* group = content->AddComponent<HorizontalLayoutGroup>();
    group->padding = {10, 10, 0, 0};
    group->spacing = 20;
    group->childAlignment = TextAnchor::MiddleLeft;
    // The fitter writes the width the group asks for into sizeDelta, so the starting width of 0
    // does not matter.
    content->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* a = MakeRect("A", content, {100, 100});
    GameObject* b = MakeRect("B", content, {100, 100});
    // The preferred width takes the place of the rectangle's 100 and has to show in B's size as
    // well as in where C starts.
    b->AddComponent<LayoutElement>()->preferredWidth = 150;
    GameObject* skipped = MakeRect("Skipped", content, {999, 10});
    // Neither this child nor the inactive one may take up width or spacing. Their 999 and 500
    // would be plain to see in the sum.
    skipped->AddComponent<LayoutElement>()->ignoreLayout = true;
    GameObject* c = MakeRect("C", content, {100, 100});
    GameObject* hidden = MakeRect("Hidden", content, {500, 100});
    hidden->SetActive(false);
    UISystem::Resolve();
    // Padding of 10 on both ends, three widths and two gaps of 20 make 410. It is read straight
    // from the field, so the Resolve before it is needed.
    EXPECT_FLOAT_EQ(content->rectTransform()->sizeDelta.x, 10 + 100 + 20 + 150 + 20 + 100 + 10);
    // Canvas units from the content's left edge: 10, 130, 300; screen is half of that.
    EXPECT_NEAR(ScreenRectOf(a).x, 5.0f, 1e-3f);
    // B starts at 10 + 100 + 20 = 130 units, and C at 130 + 150 + 20 = 300, which only works out
    // when B's preferred width is used.
    EXPECT_NEAR(ScreenRectOf(b).x, 65.0f, 1e-3f);
    EXPECT_NEAR(ScreenRectOf(b).w, 75.0f, 1e-3f);
    EXPECT_NEAR(ScreenRectOf(c).x, 150.0f, 1e-3f);
    EXPECT_NEAR(ScreenRectOf(c).Center().y, 480.0f, 1e-3f) << "centred vertically";
    // Growing the list grows the content.
    MakeRect("D", content, {100, 100});
    UISystem::Resolve();
    // One more child adds its 100 and one more gap of 20.
    EXPECT_FLOAT_EQ(content->rectTransform()->sizeDelta.x, 410 + 120);
}

TEST_F(UILayoutTest, TweenAnimationsInScenesFadeUIAndPlayBackwards) {
    GameObject* panel = MakeStretched("Panel", canvas);
    auto* image = panel->AddComponent<Image>();
    auto* anim = panel->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::Fade;
    anim->useFrom = true;
    // A fade takes its alpha from x: the end value 1 stands there, while y is 0 in both.
    anim->from = {0, 0};
    anim->to = {1, 0};
    anim->duration = 0.2f;
    // Must be off before the first step, or the animation would already be running when Restart is
    // called.
    anim->autoPlay = false;
    anim->realTime = true;
    anim->ease = Ease::Linear;
    h->Step(1);
    anim->Restart();
    // The steps have to cover the 0.2 seconds in full, so the fade ends exactly on its end value.
    h->Step(20);
    EXPECT_NEAR(image->color.a, 1.0f, 1e-4f);
    anim->PlayBackwards();
    h->Step(20);
    EXPECT_NEAR(image->color.a, 0.0f, 1e-4f);
    // Played again from the start.
    anim->Restart();
    // With linear ease the alpha is elapsed time over duration, so the bounds 0.2 and 0.8 mean
    // between 0.04 and 0.16 seconds played. A Restart that went on from an end state would fall
    // outside them.
    h->Step(6);
    EXPECT_GT(image->color.a, 0.2f);
    EXPECT_LT(image->color.a, 0.8f);
}

TEST_F(UILayoutTest, RawImagesShowTheirTextureAndParticlesPlayOnRealTime) {
    GameObject* picture = MakeRect("Picture", canvas, {256, 256});
    auto* raw = picture->AddComponent<RawImage>();
    // 4 x 2 pixels need the 8 values given here.
    raw->texture = std::make_shared<Texture>(4, 2, std::vector<std::uint32_t>(8, 0xFF00FF00u));
    raw->uvRect = {0.5f, 0, 0.5f, 1};
    // The native size counts only the part that uvRect shows: half of 4 across and all of 2 down
    // give 2 x 2.
    raw->SetNativeSize();
    EXPECT_EQ(picture->rectTransform()->sizeDelta, (Vec2{2, 2}));
    UISystem::Resolve();
    auto cmds = UISystem::BuildDrawLists().at(0).commands;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].texture, raw->texture);
    EXPECT_EQ(cmds[0].uv, raw->uvRect);

    // A burst while the game is paused still plays out on real time, then the effect is over.
    DestroyImmediate(picture);
    GameObject* vfx = MakeRect("Vfx", canvas, {10, 10});
    auto* particles = vfx->AddComponent<UIParticleSystem>();
    particles->burst = 12;
    // Both values are equal, so the particles live equally long and are all there at the first
    // check and all gone at the second.
    particles->lifetime = {0.5f, 0.5f};
    particles->duration = 0.2f;
    // The time scale is global and is put back on the last line. Use EXPECT and not ASSERT in
    // between, since an ASSERT would return early and leave it at 0.
    Time::SetTimeScale(0.0f);
    particles->Play();
    // The burst is there as soon as Play returns, before a frame has run.
    EXPECT_EQ(particles->particleCount(), 12);
    h->Step(5);
    UISystem::Resolve();
    // Each particle gives a command of its own, none merged or dropped.
    EXPECT_EQ(UISystem::BuildDrawLists().at(0).commands.size(), 12u);
    h->Step(40);
    EXPECT_FALSE(particles->IsAlive());
    Time::SetTimeScale(1.0f);
}

TEST(SafeArea, ParsesInsetsAndRejectsEverythingElse) {
    struct Case {
        const char* text;
        bool ok;
        SafeAreaInsets insets;
    };
    // A valid text is exactly four finite numbers, none negative, with spaces allowed around them.
    // The nan row needs a check of its own in the parser, because a comparison such as v < 0 is
    // false for it.
    const Case cases[] = {
        {"0,88,0,34", true, {0, 88, 0, 34}},
        {" 10, 20 ,30,40 ", true, {10, 20, 30, 40}},
        {"1.5,0,0,0", true, {1.5f, 0, 0, 0}},
        {"0,88,0", false, {}},
        {"0,88,0,34,1", false, {}},
        {"0,-1,0,0", false, {}},
        {"a,b,c,d", false, {}},
        {"", false, {}},
        {"0,,0,0", false, {}},
        {"nan,0,0,0", false, {}},
    };
    for (const Case& c : cases) {
        // Starts from values that occur in no row, so a parse that fails after writing some of the
        // fields is noticed.
        SafeAreaInsets out{7, 7, 7, 7};
        EXPECT_EQ(SafeArea::Parse(c.text, out), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(out, c.insets) << c.text;
        else
            EXPECT_EQ(out, (SafeAreaInsets{7, 7, 7, 7})) << "left alone on " << c.text;
    }
}

TEST(SafeArea, SettingsFileGivesTheInsets) {
    // The process id keeps test processes running side by side out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("bg-ui-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        bool ok;
        SafeAreaInsets insets;
    };
    // An absent key is a success that leaves the options as they were. A list that is too short, a
    // string that is no inset list and broken JSON are failures that also leave them untouched.
    const Case cases[] = {
        {R"({"safeArea": "0,88,0,34"})", true, {0, 88, 0, 34}},
        {R"({"safeArea": [1, 2, 3, 4]})", true, {1, 2, 3, 4}},
        {R"({})", true, {9, 9, 9, 9}},
        {R"({"safeArea": [1, 2, 3]})", false, {9, 9, 9, 9}},
        {R"({"safeArea": "top"})", false, {9, 9, 9, 9}},
        {R"({"safeArea": )", false, {9, 9, 9, 9}},
    };
    // Made before the loop, so its count runs over all rows and is compared once at the end.
    LogCapture log;
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read. Opening it also empties what the row before wrote.
        std::ofstream(dir / "ui.json") << c.text;
        UIOptions options;
        options.safeArea = {9, 9, 9, 9};
        EXPECT_EQ(LoadUISettings(dir / "ui.json", options), c.ok) << c.text;
        EXPECT_EQ(options.safeArea, c.insets) << c.text;
    }
    // One error for each of the three rows that fail.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    UIOptions untouched;
    EXPECT_FALSE(LoadUISettings(dir / "missing.json", untouched));
    EXPECT_EQ(log.Count(LogLevel::Error), 3) << "a missing file is no error";
    std::filesystem::remove_all(dir);
}

TEST(SafeArea, RectangleFromInsetsStaysInsideTheScreen) {
    Screen::SetFallbackSize(1080, 1920);
    SafeArea::SetInsets({0, 88, 0, 34});
    // The bottom inset, the fourth number, becomes y = 34, and top and bottom both come off the
    // height: 1920 - 88 - 34 = 1798.
    ExpectRect(SafeArea::rect(), 0, 34, 1080, 1920 - 88 - 34);
    // Left and right together take 4000 of 1080 pixels. Plain subtraction would give a negative
    // width.
    SafeArea::SetInsets({2000, 0, 2000, 0});
    EXPECT_GE(SafeArea::rect().w, 1.0f - 1e-3f) << "insets wider than the screen leave a sliver";
    // The insets are shared by the whole process, so they must not stay set for later tests.
    SafeArea::Reset();
    ExpectRect(SafeArea::rect(), 0, 0, 1080, 1920);
}

} // namespace
