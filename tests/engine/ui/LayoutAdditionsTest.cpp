// The grid and vertical layout groups, the toggle group, the size fitter's two modes, labels' preferred
// sizes, the resting hit area of a button that shrinks while held, and sliced images on screen: seamless at
// any scale, borders in the sprite's pixels per unit, a warning for borders without a middle, sliced fills.

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/QuadCache.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

// Builds small UI trees under one canvas in a simulated screen and checks the rectangles, sizes,
// events and pixels that come out. A test calls Make before anything else, since h and canvas are
// null until then, and adds its objects under canvas. Layout is read after UISystem::Resolve, or
// after h->Step, which also runs input and drawing for whole frames. Only the tests that read
// pixels or the quad cache ask Make to render.
class LayoutAdditionsTest : public ::testing::Test {
protected:
    // The default 540 x 960 is the size CanvasRect's arithmetic depends on, so a test that passes
    // another size must work in screen pixels instead.
    void Make(int width = 540, int height = 960, bool render = false) {
        bgtest::HarnessOptions o;
        o.render = render;
        o.navigator = false;
        o.width = width;
        o.height = height;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        canvas = MakeCanvas();
    }
    // The harness goes first and canvas is left as it was; GoogleTest makes a new fixture object
    // for each test, so the old pointer isn't seen again.
    void TearDown() override { h.reset(); }
    /// The element's rectangle in canvas units from the canvas's top-left corner (x right, y down), at the
    /// 540-pixel screen where a canvas unit is half a pixel.
    Rect CanvasRect(GameObject* go) {
        // Resolving here lets callers change a rectangle and read the result at once, without
        // stepping a frame.
        UISystem::Resolve();
        Rect r = UILayout::ScreenRect(go->rectTransform());
        // Screen y grows upwards, so the top edge is yMax and its distance from the top is 960 -
        // yMax. A cell with screen x 222.5 and yMax 807.5 comes out at 445, 305.
        return {r.x * 2.0f, (960.0f - r.yMax()) * 2.0f, r.w * 2.0f, r.h * 2.0f};
    }
    // Coordinates count from the bottom left, as in ScreenRect, and the tests compare the result
    // with 0xRRGGBB values that carry no alpha.
    std::uint32_t Pixel(int x, int y) { return uitest::ScreenPixel(x, y); }
    /// An opaque sprite of one colour with borders, made in code.
    static SpritePtr SolidSprite(int w, int hgt, SpriteBorder border, float ppu = 100.0f,
                                 std::uint32_t argb = 0xFFFFFFFFu) {
        // The cast comes before the multiplication, so the pixel count is worked out in size_t and
        // not in int.
        auto texture = std::make_shared<Texture>(w, hgt, std::vector<std::uint32_t>(size_t(w) * hgt, argb));
        auto sprite = std::make_shared<Sprite>(texture, PixelRect{0, 0, w, hgt}, Vec2{0.5f, 0.5f}, ppu, border);
        sprite->name = "Solid";
        return sprite;
    }
    // Owns the simulated screen. Assigning a new harness constructs it before the old one is
    // destroyed, so code that needs a second one resets this first.
    std::unique_ptr<bgtest::ScreenHarness> h;
    GameObject* canvas = nullptr;
};

// Cells fill row by row whichever constraint is used. Twenty cells in five columns make four rows,
// so the last sits in column 4, row 3, at 5 + 4 * 110 = 445 and 5 + 3 * 100 = 305. Five cells in
// two rows need three columns, which puts the last one in column 1, row 1.
TEST_F(LayoutAdditionsTest, GridPlacesCellsInRowsAndReportsItsSize) {
    Make();
    struct Case {
        GridLayoutGroup::Constraint constraint;
        // Becomes constraintCount. The flexible case gives 0, as its column count comes from the
        // width.
        int count;
        int children;
        // Preferred sizes count the columns in use: three cells under a limit of five ask for 330
        // units, not 550. The flexible case asks for all seven in one row, 770 wide, although the
        // 600-wide page then wraps them after five.
        float prefW, prefH;
        Rect last; // the last child's cell, canvas units from the group's top-left
    };
    using C = GridLayoutGroup::Constraint;
    // Cells 100 x 80, spacing 10 x 20, padding 5 all round; the group is 600 wide.
    const Case cases[] = {
        {C::FixedColumnCount, 5, 20, 5 + 5 * 100 + 4 * 10 + 5, 5 + 4 * 80 + 3 * 20 + 5, {5 + 440, 5 + 300, 100, 80}},
        {C::FixedColumnCount, 5, 3, 5 + 3 * 100 + 2 * 10 + 5, 5 + 80 + 5, {5 + 220, 5, 100, 80}},
        {C::FixedRowCount, 2, 5, 5 + 3 * 100 + 2 * 10 + 5, 5 + 2 * 80 + 20 + 5, {5 + 110, 5 + 100, 100, 80}},
        // Flexible: as many columns as 590 inner units take (5), one row preferred.
        {C::Flexible, 0, 7, 5 + 7 * 100 + 6 * 10 + 5, 5 + 80 + 5, {5 + 110, 5 + 100, 100, 80}},
    };
    for (const Case& c : cases) {
        GameObject* page = MakeRect("Page", canvas, {600, 800}, {}, {0, 1});
        // With anchor and pivot both at the top left and no offset, the page's corner is the
        // canvas's corner, so CanvasRect's values can be compared with the table directly.
        page->rectTransform()->pivot = {0, 1};
        auto* grid = page->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 80};
        grid->spacing = {10, 20};
        grid->padding = {5, 5, 5, 5};
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        GameObject* last = nullptr;
        // The cells start at 7 x 7, so a measured 100 x 80 can only have come from the grid.
        for (int i = 0; i < c.children; ++i)
            last = MakeRect("Cell", page, {7, 7});
        // Axis 0 is the width and axis 1 the height.
        EXPECT_FLOAT_EQ(grid->PreferredSize(*page->rectTransform(), 0), c.prefW) << c.children;
        EXPECT_FLOAT_EQ(grid->PreferredSize(*page->rectTransform(), 1), c.prefH) << c.children;
        Rect r = CanvasRect(last);
        EXPECT_NEAR(r.x, c.last.x, 1e-2f) << c.children;
        EXPECT_NEAR(r.y, c.last.y, 1e-2f) << c.children;
        EXPECT_NEAR(r.w, 100, 1e-2f);
        EXPECT_NEAR(r.h, 80, 1e-2f);
        eng::Destroy(page);
        // The step lets the destroyed page go before the next case builds its own.
        h->Step(1);
    }
}

// Two 100-unit columns leave 400 of the 600 units free, half of it on the left, so the first cell
// starts at x 200. The single row leaves 300 of 400 free and starts at y 150. No spacing or
// padding is set, and the numbers rely on both being zero.
TEST_F(LayoutAdditionsTest, GridCentresItsBlockByItsAlignment) {
    Make();
    GameObject* page = MakeRect("Page", canvas, {600, 400}, {}, {0, 1});
    page->rectTransform()->pivot = {0, 1};
    auto* grid = page->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->childAlignment = TextAnchor::MiddleCenter;
    GameObject* first = MakeRect("A", page, {1, 1});
    MakeRect("B", page, {1, 1});
    Rect r = CanvasRect(first);
    EXPECT_NEAR(r.x, 200, 1e-2f);
    EXPECT_NEAR(r.y, 150, 1e-2f);
}

// The list starts with no height, and its fitter writes the sum of paddings, spacing and children:
// 210. A has no layout element and counts with its own 50 units, while B's preferred 120 replaces
// its 50. B therefore starts at 10 + 50 + 20 = 80, and A is centred at (400 - 100) / 2 = 150.
TEST_F(LayoutAdditionsTest, VerticalGroupStacksChildrenAndTheFitterFollows) {
    Make();
    GameObject* list = MakeRect("List", canvas, {400, 0}, {}, {0, 1});
    list->rectTransform()->pivot = {0, 1};
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->padding = {0, 0, 10, 10};
    group->spacing = 20;
    group->childAlignment = TextAnchor::UpperCenter;
    list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* a = MakeRect("A", list, {100, 50});
    GameObject* b = MakeRect("B", list, {200, 50});
    b->AddComponent<LayoutElement>()->preferredHeight = 120;
    UISystem::Resolve();
    EXPECT_FLOAT_EQ(list->rectTransform()->sizeDelta.y, 10 + 50 + 20 + 120 + 10);
    EXPECT_NEAR(CanvasRect(a).y, 10, 1e-2f);
    EXPECT_NEAR(CanvasRect(a).x, 150, 1e-2f) << "centred across";
    EXPECT_NEAR(CanvasRect(b).y, 80, 1e-2f);
    EXPECT_NEAR(CanvasRect(b).h, 120, 1e-2f);
}

// The same row is fitted twice, giving 70 by minimums and 310 by preferred sizes. B has no layout
// element, so its minimum is 0 but its preferred width is its own 100; mixing up the two modes
// would show in both children.
TEST_F(LayoutAdditionsTest, FitterMinimumModeTakesMinimumsNotPreferredSizes) {
    Make();
    GameObject* row = MakeRect("Row", canvas, {0, 100});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    auto* fitter = row->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::MinSize;
    auto* le = MakeRect("A", row, {100, 100})->AddComponent<LayoutElement>();
    le->minWidth = 60;
    le->preferredWidth = 200;
    MakeRect("B", row, {100, 100}); // no minimum: 0
    UISystem::Resolve();
    EXPECT_FLOAT_EQ(row->rectTransform()->sizeDelta.x, 60 + 10 + 0);
    // Only the mode changes here, and the next Resolve has to notice it without a frame in
    // between.
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    UISystem::Resolve();
    EXPECT_FLOAT_EQ(row->rectTransform()->sizeDelta.x, 200 + 10 + 100);
}

TEST_F(LayoutAdditionsTest, LabelsReportTheirTextSizeSoAPillGrowsWithIt) {
    Make();
    GameObject* pill = MakeRect("Pill", canvas, {0, 90});
    auto* group = pill->AddComponent<HorizontalLayoutGroup>();
    group->padding = {20, 20, 0, 0};
    pill->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The label's rectangle is only 10 wide, so a pill fitted to that rectangle instead of the
    // text would fail the checks below.
    GameObject* text = MakeRect("Price", pill, {10, 90});
    auto* label = text->AddComponent<Label>();
    label->fontSize = 50;
    label->text = "20";
    UISystem::Resolve();
    float two = pill->rectTransform()->sizeDelta.x;
    EXPECT_GT(two, 40 + 20) << "padding plus two digits";
    // Taking off the left and right padding, 20 each, must leave exactly the label's own text
    // width.
    EXPECT_NEAR(two - 40, label->TextSize().x, 1e-3f);
    label->text = "20000";
    UISystem::Resolve();
    EXPECT_GT(pill->rectTransform()->sizeDelta.x, two + 40) << "three more digits widen it";
    // Height: the text wrapped to a fixed width takes more lines.
    label->text = "a few words that wrap";
    float oneLine = label->PreferredLayoutSize(*text->rectTransform(), 1);
    // The width is written directly and the height asked for with no Resolve between, so the label
    // has to wrap to the rectangle as it stands now.
    text->rectTransform()->sizeDelta = {60, 90};
    EXPECT_GT(label->PreferredLayoutSize(*text->rectTransform(), 1), oneLine * 2.0f);
    label->text.clear();
    // An empty label asks for no width at all, so it adds nothing to a fitted parent.
    EXPECT_FLOAT_EQ(label->PreferredLayoutSize(*text->rectTransform(), 0), 0.0f);
}

// Follows three toggles through switching by code, silently and by tap. Turning on dot 0 and then
// dot 2 notifies dot 0 twice, on and off, and dot 2 once, which gives the counts 2, 0, 1.
TEST_F(LayoutAdditionsTest, ToggleGroupKeepsOneMemberOn) {
    Make();
    h->Step(1);
    auto* group = MakeRect("Dots", canvas, {600, 100})->AddComponent<ToggleGroup>();
    std::vector<Toggle*> dots;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        // The centres are 200 units apart and each dot is 100 wide, so a tap in the middle of one
        // can't land on another.
        GameObject* go = MakeRect("Dot", group->gameObject(), {100, 100}, {-200.0f + 200.0f * i, 0});
        go->AddComponent<Image>();
        auto* t = go->AddComponent<Toggle>();
        // The starting state is set before the toggle joins the group and before it has a
        // listener, so setting up leaves the counts at zero.
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(group);
        // The index is captured by value because the loop changes it, while the counts are
        // captured by reference and must outlive the listeners' last call.
        t->onValueChanged.AddListener([&changes, i](bool) { ++changes[i]; });
        dots.push_back(t);
    }
    dots[0]->SetIsOn(true);
    dots[2]->SetIsOn(true);
    EXPECT_FALSE(dots[0]->isOn());
    EXPECT_TRUE(dots[2]->isOn());
    EXPECT_EQ(group->ActiveToggle(), dots[2]);
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 1}));
    // Without notice nothing is raised, and the others still go off.
    dots[1]->SetIsOnWithoutNotify(true);
    // Dot 1 came on silently, yet dot 2 still has to give way: a silent change skips the events,
    // not the group's rule.
    EXPECT_FALSE(dots[2]->isOn());
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 1}));
    // Tapping the member that is on leaves it on, unless switching off is allowed.
    UISystem::Resolve();
    Vec2 at = UILayout::ScreenRect(dots[1]->gameObject()->rectTransform()).Center();
    h->TapAt(at);
    EXPECT_TRUE(dots[1]->isOn());
    group->allowSwitchOff = true;
    h->TapAt(at);
    EXPECT_FALSE(dots[1]->isOn());
    // With switching off allowed, the group may have no member on, and ActiveToggle then returns
    // null.
    EXPECT_EQ(group->ActiveToggle(), nullptr);
    // A member that goes leaves the group.
    eng::Destroy(dots[0]->gameObject());
    // The step completes the destruction. After it dots[0] points at a toggle that is gone, so
    // only the group is asked.
    h->Step(1);
    EXPECT_EQ(group->Toggles().size(), 2u);
}

// On this screen the button spans 170 to 370 pixels across and shrinks to 180 to 360 while held.
// The press at 366 lies between the two right edges, so it clicks only if the release is tested
// against the resting rectangle.
TEST_F(LayoutAdditionsTest, AButtonThatShrinksWhileHeldClicksOnReleaseNearItsEdge) {
    Make();
    h->Step(1);
    GameObject* go = MakeRect("Play", canvas, {400, 200});
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->scaleOnPress = true;
    button->pressedScale = 0.9f;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    UISystem::Resolve();
    // Measured before the press, because the shrink would change the rectangle that the points
    // below are taken from.
    Rect r = UILayout::ScreenRect(go->rectTransform());
    // 2 % in from the right edge: outside the shrunk button, inside the resting one.
    Vec2 edge{r.xMax() - r.w * 0.02f, r.Center().y};
    Input::InjectPointerDown(edge);
    h->Step(15);
    // Confirms that 15 frames were enough for the shrink to finish; otherwise the release could
    // fall inside a button still near full size and prove nothing.
    ASSERT_NEAR(go->transform()->localScale().x, 0.9f, 1e-4f);
    Input::InjectPointerUp(edge);
    h->Step(2);
    EXPECT_EQ(clicks, 1);
    // Outside the resting rectangle nothing clicks.
    Input::InjectPointerDown(edge);
    h->Step(15);
    // The press is valid again but the release is 5 pixels past the resting edge, so the count
    // stays at 1.
    Input::InjectPointerUp({r.xMax() + 5.0f, r.Center().y});
    h->Step(2);
    EXPECT_EQ(clicks, 1);
}

// --- on screen ------------------------------------------------------------------------------------

TEST_F(LayoutAdditionsTest, SlicedImagesHaveNoSeamsAtAnyScale) {
    for (auto [w, hgt] : {std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{600, 1067}}) {
        Make(w, hgt, true);
        // The backdrop is black and the sprite white, so a gap between two slices, even a partly
        // covered one, shows as a pixel that isn't pure white.
        MakeStretched("Black", canvas)->AddComponent<Image>()->color = {0, 0, 0, 1};
        // Odd sizes at odd places, so the slice edges fall between pixels in every way.
        GameObject* panel = MakeRect("Panel", canvas, {613.3f, 411.7f});
        auto* image = panel->AddComponent<Image>();
        // Borders of 10 on a 30-pixel sprite leave a 10-pixel middle, so the panel is drawn from a
        // full three by three set of slices.
        image->sprite = SolidSprite(30, 30, {10, 10, 10, 10});
        image->type = Image::Type::Sliced;
        for (int step = 0; step < 8; ++step) {
            panel->rectTransform()->anchoredPosition = {17.3f + 0.37f * step, -9.1f + 0.41f * step};
            panel->rectTransform()->sizeDelta = {613.3f + 0.29f * step, 411.7f + 0.23f * step};
            ++panel->rectTransform()->version;
            h->Step(1);
            UISystem::Resolve();
            Rect r = UILayout::ScreenRect(panel->rectTransform());
            // One row and one column through the centre are enough: the row crosses the vertical
            // slice edges and the column the horizontal ones.
            int y = static_cast<int>(r.Center().y), x = static_cast<int>(r.Center().x);
            // Two pixels are left out at each end because the panel's outer edges fall between
            // pixels and may blend with the backdrop.
            for (int px = static_cast<int>(r.x) + 2; px < static_cast<int>(r.xMax()) - 2; ++px)
                ASSERT_EQ(Pixel(px, y), 0xFFFFFFu) << w << "x" << hgt << " step " << step << " column " << px;
            for (int py = static_cast<int>(r.y) + 2; py < static_cast<int>(r.yMax()) - 2; ++py)
                ASSERT_EQ(Pixel(x, py), 0xFFFFFFu) << w << "x" << hgt << " step " << step << " row " << py;
        }
        // Dropped before the next Make, which would otherwise construct the new harness while the
        // old one still exists.
        h.reset();
    }
}

// The expected values follow 100 / (pixels per unit * multiplier): 100 / 200 is 0.5, a multiplier
// of 0.25 raises that to 2, and a sprite at 100 with multiplier 1 gives 1. The image belongs to no
// object, as the scale depends on the image's own fields alone.
TEST_F(LayoutAdditionsTest, SliceBordersFollowTheSpritesPixelsPerUnit) {
    Make();
    auto image = std::make_shared<Image>();
    image->sprite = SolidSprite(30, 30, {10, 10, 10, 10}, 200.0f);
    EXPECT_FLOAT_EQ(image->BorderScale(), 0.5f) << "200 pixels per unit: borders half as wide in canvas units";
    image->pixelsPerUnitMultiplier = 0.25f;
    EXPECT_FLOAT_EQ(image->BorderScale(), 2.0f);
    image->sprite = SolidSprite(30, 30, {10, 10, 10, 10});
    image->pixelsPerUnitMultiplier = 1.0f;
    EXPECT_FLOAT_EQ(image->BorderScale(), 1.0f);
}

TEST_F(LayoutAdditionsTest, BordersWithoutAMiddleDrawSolidAndWarnOnce) {
    Make(540, 960, true);
    MakeStretched("Black", canvas)->AddComponent<Image>()->color = {0, 0, 0, 1};
    GameObject* bar = MakeRect("Bar", canvas, {800, 100});
    auto* image = bar->AddComponent<Image>();
    // Borders of 20 on both sides use up all 40 pixels, so nothing is left to stretch over the
    // middle of the 800-unit bar.
    image->sprite = SolidSprite(40, 40, {20, 20, 20, 20}); // borders meet: no middle row or column
    // A name of its own lets the log search below pick out the warning about this sprite.
    image->sprite->name = "NoMiddle";
    image->type = Image::Type::Sliced;
    // Several frames are drawn so that a warning repeated per frame would be counted more than
    // once.
    h->Step(3);
    EXPECT_EQ(Pixel(270, 480), 0xFFFFFFu) << "the middle is filled, not see-through";
    int warnings = 0;
    for (const auto& line : h->log().Entries())
        if (line.level == LogLevel::Warning && line.message.find("'NoMiddle'") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(LayoutAdditionsTest, SlicedFillsShrinkTheBarAndKeepItsEnds) {
    Make(540, 960, true);
    MakeStretched("Black", canvas)->AddComponent<Image>()->color = {0, 0, 0, 1};
    GameObject* bar = MakeRect("Bar", canvas, {800, 100});
    auto* image = bar->AddComponent<Image>();
    // Red ends (the borders), white middle.
    std::vector<std::uint32_t> px(60 * 20, 0xFFFFFFFFu);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (x < 20 || x >= 40)
                px[size_t(y) * 60 + x] = 0xFFFF0000u;
    // The pixels are moved into the texture, so px must not be read after this.
    auto tex = std::make_shared<Texture>(60, 20, std::move(px));
    image->sprite = std::make_shared<Sprite>(tex, PixelRect{0, 0, 60, 20}, Vec2{0.5f, 0.5f}, 100.0f,
                                             SpriteBorder{20, 0, 20, 0});
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillSliced = true;
    image->fillAmount = 0.5f;
    h->Step(2);
    // The bar spans 70..470 on screen; half of it is 70..270, its right end red just inside 270.
    EXPECT_EQ(Pixel(265, 480), 0xFF0000u) << "the right end moves with the fill";
    EXPECT_EQ(Pixel(170, 480), 0xFFFFFFu) << "the middle stretches";
    EXPECT_EQ(Pixel(300, 480), 0x000000u) << "nothing past the fill";
}

// Scale and alpha both change in each of 20 frames, so a baked copy would be out of date one frame
// later. The cache may bake at most twice in that time and has to draw directly for the rest.
TEST_F(LayoutAdditionsTest, AQuadThatChangesEveryFrameIsNotBakedEveryFrame) {
    Make(540, 960, true);
    GameObject* panel = MakeRect("Panel", canvas, {600, 400});
    auto* image = panel->AddComponent<Image>();
    image->sprite = SolidSprite(30, 30, {}, 100.0f, 0xFF3366CCu);
    h->Step(2);
    QuadCache* cache = RenderModuleDevice()->quadCache();
    ASSERT_NE(cache, nullptr);
    // The counter also holds bakes from the first frames, so the check uses the difference from
    // here.
    const std::size_t before = cache->bakes();
    for (int i = 0; i < 20; ++i) {
        panel->transform()->SetLocalScale({0.5f + 0.025f * i, 0.5f + 0.025f * i});
        image->color.a = 0.3f + 0.03f * i;
        h->Step(1);
    }
    EXPECT_LE(cache->bakes() - before, 2u) << "an animating quad draws directly";
    EXPECT_GE(cache->directDraws(), 15u);
    // At rest it is baked once more and then hit.
    h->Step(3);
    // Read after three still frames, which leave room for the one bake at rest; five more frames
    // must then add none.
    const std::size_t rest = cache->bakes();
    h->Step(5);
    EXPECT_EQ(cache->bakes(), rest);
}

TEST_F(LayoutAdditionsTest, AFullScreenStretchedBackdropIsBakedOnceAndCopied) {
    Make(1080, 2340, true);
    auto* image = MakeStretched("Sky", canvas)->AddComponent<Image>();
    // A small opaque picture stretched over a tall phone screen (2.5 million pixels).
    std::vector<std::uint32_t> px(16 * 64);
    // Each texture row has its own blue value, from 0 in row 0 to 63 * 4 = 252 in the last, so one
    // pixel tells which row was drawn there.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x)
            px[size_t(y) * 16 + x] = 0xFF000000u | static_cast<std::uint32_t>(y * 4);
    image->sprite = std::make_shared<Sprite>(std::make_shared<Texture>(16, 64, std::move(px)), PixelRect{0, 0, 16, 64});
    h->Step(3);
    QuadCache* cache = RenderModuleDevice()->quadCache();
    ASSERT_NE(cache, nullptr);
    // Both counters are taken once the picture has settled. If neither moves over the next frames,
    // the backdrop was neither baked again nor drawn directly.
    const std::size_t bakes = cache->bakes(), direct = cache->directDraws();
    h->Step(3);
    EXPECT_EQ(cache->bakes(), bakes) << "kept";
    EXPECT_EQ(cache->directDraws(), direct) << "copied, not scaled by the renderer";
    // The kept copy must cover the whole screen, 2,527,200 pixels, and not just the 1,024 of the
    // source picture.
    EXPECT_GE(cache->pixels(), 1080u * 2340u);
    // The mask keeps the blue channel, and the tolerance of 3 is below the step of 4 between
    // source rows.
    EXPECT_NEAR(static_cast<int>(Pixel(540, 2339) & 0xFF), 0, 3) << "the picture's top row at the top";
    EXPECT_NEAR(static_cast<int>(Pixel(540, 0) & 0xFF), 252, 3);
}

} // namespace
