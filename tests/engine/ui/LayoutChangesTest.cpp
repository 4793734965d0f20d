// The kept layout: a canvas tree is laid out again when anything its layout reads changes (and the kept
// frame is then what a full layout gives), and not at all while nothing changes.

#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

// Checks the layout kept between frames by turning it into text and comparing it with a layout
// made from scratch. The tests build a tree, step until it settles, change something and step
// again, then compare the current frame with FreshLayout. UILayout::ResolvedTreeCount tells
// whether trees were laid out at all. FreshLayout does layout work of its own, so a test has to
// read or check that counter before calling it, or take a new reading afterwards.
std::string Describe(const UINode& n) {
    std::ostringstream s;
    Rect r = n.ScreenRect();
    s << (n.transform && n.transform->gameObject() ? n.transform->gameObject()->name : "?") << " [" << r.x << ","
      << r.y << " " << r.w << "x" << r.h << "] a=" << n.alpha << " i=" << n.interactable << " b=" << n.blocksRaycasts
      << " clip=" << n.clipped;
    // The clip rectangle is printed only when it applies, so a value left in an unclipped node
    // can't make two equal frames look different.
    if (n.clipped)
        s << "[" << n.clip.x << "," << n.clip.y << " " << n.clip.w << "x" << n.clip.h << "]";
    // The matrix is printed as well as the rectangle, because a half turn about the centre changes
    // the one and leaves the other the same.
    const Affine2& m = n.toScreen;
    s << " m=" << m.a << "," << m.b << "," << m.c << "," << m.d << "," << m.tx << "," << m.ty;
    return s.str();
}

/// The frame as text: batches in order with their sorting, and every graphic's node.
std::string Describe(const UIFrame& f) {
    // Floats are written with the stream's default six significant digits, so 123.4567 reads
    // 123.457 and smaller differences don't count. Only graphics are listed, which is why the
    // trees in these tests carry images wherever a move has to be seen.
    std::ostringstream s;
    for (const UIBatch& b : f.batches) {
        // The sorting order is written out and the batches keep their sequence, so two frames with
        // the same nodes drawn in another order still differ.
        s << "batch " << (b.canvas ? b.canvas->gameObject()->name : "?") << " order " << b.sortingOrder << "\n";
        for (const UIBatch::Entry& e : b.graphics)
            s << "  " << Describe(e.node) << "\n";
    }
    return s.str();
}

/// A full layout of every tree, from scratch.
std::string FreshLayout() {
    // A frame of its own receives the result, so the kept one that UISystem hands out isn't
    // overwritten by the comparison.
    UIFrame fresh;
    UILayout::Resolve(fresh);
    return Describe(fresh);
}

/// A tree with one of each thing the layout reads: a canvas with a scaler, a canvas group, a row laid out
/// by a group and sized by a fitter, whose items are a label and elements with layout sizes, a grid, a
/// masked pager, a nested canvas that sorts on its own, a plain transform, and a hidden element.
struct Fixture {
    // Plain pointers that the fixture doesn't own or clear. A change that destroys one of these
    // objects leaves its pointer dangling.
    GameObject* canvas;
    GameObject* other;
    GameObject* panel;
    GameObject* row;
    GameObject* item;
    GameObject* caption;
    GameObject* grid;
    GameObject* pages;
    GameObject* nested;
    GameObject* plain;
    GameObject* hidden;

    Fixture() {
        canvas = MakeCanvas("Canvas");
        // A second root canvas makes a second tree, so the tests can tell laying out one tree from
        // laying out all of them.
        other = MakeCanvas("Other", 5);
        MakeRect("OtherBox", other, {100, 100})->AddComponent<Image>();
        panel = MakeStretched("Panel", canvas);
        panel->AddComponent<Image>();
        // Not fully opaque, so disabling the group changes the alpha of everything below the panel
        // and shows in the text.
        panel->AddComponent<CanvasGroup>()->alpha = 0.9f;
        // The width starts at 0 and is left to the fitter, so a change in the items' sizes or the
        // spacing shows in the row's own rectangle too.
        row = MakeRect("Row", panel, {0, 200}, {0, 400}, {0, 0.5f});
        row->rectTransform()->pivot = {0, 0.5f};
        row->AddComponent<Image>();
        row->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
        row->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
        item = MakeRect("Item", row, {100, 100});
        item->AddComponent<Image>();
        // Differs from the item's 100-unit rectangle, so it matters whether the layout element is
        // read.
        item->AddComponent<LayoutElement>()->preferredWidth = 150;
        caption = MakeRect("Caption", row, {100, 100});
        auto* label = caption->AddComponent<Label>();
        label->text = "12";
        label->fontSize = 40;
        caption->AddComponent<Image>();
        grid = MakeRect("Grid", panel, {600, 300}, {0, -200});
        // Four 100-unit cells fit side by side in the 600-unit grid, so limiting it to one column
        // later moves three of them.
        grid->AddComponent<GridLayoutGroup>()->cellSize = {100, 100};
        for (int i = 0; i < 4; ++i)
            MakeRect("Cell" + std::to_string(i), grid, {10, 10})->AddComponent<Image>();
        pages = MakeRect("Pages", panel, {800, 300}, {0, -600});
        pages->AddComponent<RectMask>();
        GameObject* content = MakeStretched("Content", pages);
        auto* pager = pages->AddComponent<PageScroller>();
        pager->content = content->rectTransform();
        for (int i = 0; i < 2; ++i) {
            // The page is created without a parent and then handed to the pager, which takes it
            // in.
            GameObject* page = GameObject::Create("Page" + std::to_string(i), nullptr, true);
            page->AddComponent<Image>();
            pager->AddPage(page);
        }
        nested = MakeRect("Nested", panel, {200, 200}, {300, 300});
        auto* nc = nested->AddComponent<Canvas>();
        // With its own sorting the nested canvas doesn't follow its parent's order, which gives
        // the sorting cases something to switch off.
        nc->overrideSorting = true;
        nc->sortingOrder = 2;
        MakeRect("NestedBox", nested, {50, 50})->AddComponent<Image>();
        // Created without the flag used for the pages. The box below it shows in the frame when
        // this object moves, though the object itself has no graphic.
        plain = GameObject::Create("Plain", panel->transform());
        MakeRect("UnderPlain", plain, {80, 80})->AddComponent<Image>();
        hidden = MakeRect("Hidden", panel, {90, 90});
        hidden->AddComponent<Image>();
        // Hidden only after its image is added, so showing it again is enough to add a graphic to
        // the frame.
        hidden->SetActive(false);
    }
    PageScroller* pager() const { return pages->GetComponent<PageScroller>(); }
};

class LayoutChangesTest : public ::testing::Test {
protected:
    // Also called from inside the test that rebuilds everything for each case, so it must work
    // more than once on the same object.
    void SetUp() override {
        bgtest::HarnessOptions o;
        o.render = false;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
    }
    void TearDown() override {
        h.reset();
        // The fallback size is static state that outlives the harness, so it is put back even when
        // a failed assertion leaves a test early.
        Screen::SetFallbackSize(540, 960);
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
};

// Each case gets a new harness and fixture, so no change can lean on an earlier one. It must show
// in the text, match a full layout and, unless it only removes a tree, raise the layout count.
TEST_F(LayoutChangesTest, EveryKindOfChangeIsSeenByTheNextFrame) {
    struct Case {
        const char* what;
        // Makes one edit and does no stepping or resolving itself; noticing the edit is left to
        // the frame that follows.
        std::function<void(Fixture&)> change;
        /// False where the change takes a tree out of the frame rather than laying one out.
        bool laysOut = true;
    };
    const Case cases[] = {
        {"rect field written directly", [](Fixture& f) { f.item->rectTransform()->sizeDelta.y = 60; }},
        {"anchors written directly", [](Fixture& f) { f.grid->rectTransform()->anchorMin = {0.2f, 0.5f}; }},
        {"pivot written directly", [](Fixture& f) { f.nested->rectTransform()->pivot = {0, 0}; }},
        {"anchored position by its setter",
         [](Fixture& f) { f.pages->rectTransform()->SetAnchoredPosition({50, -600}); }},
        {"rotation", [](Fixture& f) { f.nested->transform()->SetLocalRotation(30); }},
        {"scale", [](Fixture& f) { f.panel->transform()->SetLocalScale({0.5f, 0.5f}); }},
        {"plain transform moved", [](Fixture& f) { f.plain->transform()->SetLocalPosition({40, 40}); }},
        {"canvas object scaled", [](Fixture& f) { f.canvas->transform()->SetLocalScale({0.8f, 0.8f}); }},
        {"element shown", [](Fixture& f) { f.hidden->SetActive(true); }},
        {"element hidden", [](Fixture& f) { f.item->SetActive(false); }},
        {"child added", [](Fixture& f) { MakeRect("New", f.row, {70, 70})->AddComponent<Image>(); }},
        {"child destroyed", [](Fixture& f) { DestroyImmediate(f.item); }},
        {"children reordered", [](Fixture& f) { f.caption->transform()->SetAsFirstSibling(); }},
        {"child reparented", [](Fixture& f) { f.item->transform()->SetParent(f.grid->transform(), false); }},
        {"graphic disabled", [](Fixture& f) { f.item->GetComponent<Image>()->SetEnabled(false); }},
        {"graphic added", [](Fixture& f) { f.plain->AddComponent<Image>(); }},
        {"graphic removed", [](Fixture& f) { DestroyImmediate(f.panel->GetComponent<Image>()); }},
        {"group alpha written", [](Fixture& f) { f.panel->GetComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"group lets hits through", [](Fixture& f) { f.panel->GetComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"group disabled", [](Fixture& f) { f.panel->GetComponent<CanvasGroup>()->SetEnabled(false); }},
        {"mask removed", [](Fixture& f) { DestroyImmediate(f.pages->GetComponent<RectMask>()); }},
        {"canvas sorting order", [](Fixture& f) { f.other->GetComponent<Canvas>()->sortingOrder = -3; }},
        {"nested canvas sorting", [](Fixture& f) { f.nested->GetComponent<Canvas>()->overrideSorting = false; }},
        {"nested canvas disabled", [](Fixture& f) { f.nested->GetComponent<Canvas>()->SetEnabled(false); }},
        {"root canvas disabled", [](Fixture& f) { f.other->GetComponent<Canvas>()->SetEnabled(false); }, false},
        {"canvas scaler reference",
         [](Fixture& f) { f.canvas->GetComponent<CanvasScaler>()->referenceResolution = {540, 960}; }},
        {"canvas scaler turned off", [](Fixture& f) { f.canvas->GetComponent<CanvasScaler>()->SetEnabled(false); }},
        {"canvas scale factor", [](Fixture& f) {
             // The mode is switched along with the factor, so that the scale comes from the factor
             // and no longer from the reference resolution.
             f.canvas->GetComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
             f.canvas->GetComponent<CanvasScaler>()->scaleFactor = 0.75f;
         }},
        {"layout element size", [](Fixture& f) { f.item->GetComponent<LayoutElement>()->preferredWidth = 220; }},
        {"layout element ignored", [](Fixture& f) { f.item->GetComponent<LayoutElement>()->ignoreLayout = true; }},
        {"line group spacing", [](Fixture& f) { f.row->GetComponent<HorizontalLayoutGroup>()->spacing = 40; }},
        {"line group padding", [](Fixture& f) { f.row->GetComponent<HorizontalLayoutGroup>()->padding.left = 30; }},
        {"grid cell size", [](Fixture& f) { f.grid->GetComponent<GridLayoutGroup>()->cellSize = {150, 80}; }},
        {"grid constraint", [](Fixture& f) {
             // One column stacks the four cells that stood in a row, so three of them change
             // place.
             auto* g = f.grid->GetComponent<GridLayoutGroup>();
             g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
             g->constraintCount = 1;
         }},
        {"fitter turned off", [](Fixture& f) {
             f.row->GetComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
             // Without the fitter the row keeps the width last written to it. Turning the fitter
             // off alone would leave the frame as it was, so a new width is written as well.
             f.row->rectTransform()->sizeDelta.x = 90;
         }},
        {"label text", [](Fixture& f) { f.caption->GetComponent<Label>()->text = "12345678"; }},
        {"label font size", [](Fixture& f) { f.caption->GetComponent<Label>()->fontSize = 90; }},
        {"pager turned", [](Fixture& f) { f.pager()->GoToPage(1, false); }},
        {"pager spacing", [](Fixture& f) { f.pager()->spacing = 25; }},
        {"screen size", [](Fixture&) { Screen::SetFallbackSize(1080, 1920); }},
        {"font files", [](Fixture&) { FontLibrary::SetFontFiles(FontLibrary::kDefaultBold, FontLibrary::kDefaultBold); }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, since all cases share the same checks.
        SCOPED_TRACE(c.what);
        // Frees the old harness first. SetUp assigns a new one, which would otherwise be
        // constructed while the old one still exists.
        h = nullptr;
        SetUp();
        Fixture f;
        h->Step(3);
        const std::string before = Describe(UISystem::CurrentFrame());
        // If the fixture hadn't settled, the checks after the change could pass or fail because of
        // leftover movement, so the test stops here.
        ASSERT_EQ(before, FreshLayout()) << "the fixture settles";
        c.change(f);
        // Read after FreshLayout and after the change, so that only layout work done in the next
        // step is counted.
        const std::uint64_t laidOut = UILayout::ResolvedTreeCount();
        h->Step(1);
        // Disabling a root canvas leaves no tree of its own to lay out, so that case makes no
        // demand on the count.
        if (c.laysOut)
            EXPECT_GT(UILayout::ResolvedTreeCount(), laidOut);
        const std::string after = Describe(UISystem::CurrentFrame());
        // Guards the table itself: an edit with no visible effect would pass the comparison below
        // without testing anything.
        EXPECT_NE(after, before) << "the change shows in the frame";
        EXPECT_EQ(after, FreshLayout()) << "the kept frame is what a full layout gives";
        // Screen size and font files are shared by all cases and are restored only after the
        // comparisons, because FreshLayout has to see the same values as the frame it is compared
        // with.
        Screen::SetFallbackSize(540, 960);
        FontLibrary::SetFontFiles(FontLibrary::kDefaultRegular, FontLibrary::kDefaultBold);
    }
}

// Ten frames pass with nothing but equal values written. The count must stay exactly the same, so
// a change check that reacted to writes instead of differences would fail here.
TEST_F(LayoutChangesTest, FramesWithoutChangesLayNothingOut) {
    Fixture f;
    h->Step(3);
    const std::string settled = Describe(UISystem::CurrentFrame());
    const std::uint64_t laidOut = UILayout::ResolvedTreeCount();
    // Reading and writing back the same values is no change.
    f.item->rectTransform()->sizeDelta = f.item->rectTransform()->sizeDelta;
    // The same text the fixture gave the caption.
    f.caption->GetComponent<Label>()->text = "12";
    h->Step(10);
    // Compared before FreshLayout runs further down, as that call lays trees out too.
    EXPECT_EQ(UILayout::ResolvedTreeCount(), laidOut);
    EXPECT_EQ(Describe(UISystem::CurrentFrame()), settled);
    EXPECT_EQ(settled, FreshLayout());
}

TEST_F(LayoutChangesTest, OnlyTheTreeThatChangedIsLaidOutAgain) {
    Fixture f;
    h->Step(3);
    std::uint64_t laidOut = UILayout::ResolvedTreeCount();
    // A pager settling moves its pages every frame; the other canvas stays as it was.
    f.pager()->GoToPage(1, true);
    for (int i = 0; i < 5; ++i) {
        h->Step(1);
        // Exactly one more: two would mean that the other canvas was laid out as well or that the
        // same tree was done twice, and none that the moving pages were missed.
        EXPECT_EQ(UILayout::ResolvedTreeCount(), laidOut + 1) << "one tree, once, in frame " << i;
        EXPECT_EQ(Describe(UISystem::CurrentFrame()), FreshLayout());
        // Taken again after FreshLayout, whose own work would otherwise be counted against the
        // next frame.
        laidOut = UILayout::ResolvedTreeCount();
    }
}

// A new colour and sprite change nothing the layout reads, so the tree must not be laid out again.
// The draw lists still have to carry both, which means they are read from the image at drawing
// time and not from the kept frame.
TEST_F(LayoutChangesTest, WhatAGraphicDrawsIsReadWhenItDrawsWithoutANewLayout) {
    Fixture f;
    h->Step(3);
    const std::uint64_t laidOut = UILayout::ResolvedTreeCount();
    auto* image = f.item->GetComponent<Image>();
    image->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    image->sprite = std::make_shared<Sprite>(std::make_shared<Texture>(4, 4, std::vector<std::uint32_t>(16, ~0u)),
                                             PixelRect{0, 0, 4, 4});
    h->Step(1);
    EXPECT_EQ(UILayout::ResolvedTreeCount(), laidOut);
    // Stays false if no command comes from the item, so an image that isn't drawn at all fails the
    // test too.
    bool seen = false;
    // The commands are matched by the object they come from. Alpha isn't compared, as the panel's
    // group has an alpha of 0.9 that may be mixed in.
    for (const UIDrawList& list : UISystem::BuildDrawLists())
        for (const UIDrawCommand& cmd : list.commands)
            if (cmd.source == f.item)
                seen = cmd.texture == image->sprite && cmd.color.r == 1.0f && cmd.color.g == 0.0f;
    EXPECT_TRUE(seen) << "the next draw shows the new sprite and colour";
}

/// A layout component the change check knows nothing about.
class CustomRow : public Component, public ILayoutGroupController {
public:
    // A field the change check can't know of, so a new value is seen only if the tree is laid out
    // anyway.
    float offset = 0.0f;
    // Puts every child at the same offset with a fixed size of 50 x 50 and ignores the rectangle
    // it is given, so the offset alone decides the result.
    void ArrangeChildren(RectTransform&, const Rect&) override {
        for (RectTransform* child : UILayout::LayoutChildren(*transform()->gameObject()->rectTransform()))
            UILayout::PlaceChild(*child, offset, 0, 50, 50);
    }
    float PreferredSize(const RectTransform&, int) const override { return -1.0f; }
};

/// A layout component that asks for fresh rectangles in the middle of the pass.
class AskingRow : public CustomRow {
public:
    // The call comes back into a layout that is still running. It has to return without starting
    // another pass, or Resolve and ArrangeChildren would call each other without end.
    void ArrangeChildren(RectTransform& self, const Rect& rect) override {
        UISystem::Resolve();
        CustomRow::ArrangeChildren(self, rect);
    }
};

// The offset changes between frames, so the kept frame has to be complete and up to date in spite
// of the call made halfway through it. FreshLayout runs the same ArrangeChildren, so the nested
// call is made there as well.
TEST_F(LayoutChangesTest, AskingForTheLayoutWhileItIsLaidOutLeavesThePassAlone) {
    GameObject* canvas = MakeCanvas();
    GameObject* row = MakeRect("Row", canvas, {400, 100});
    auto* asking = row->AddComponent<AskingRow>();
    for (int i = 0; i < 3; ++i)
        MakeRect("Box" + std::to_string(i), row, {10, 10})->AddComponent<Image>();
    h->Step(2);
    asking->offset = 60;
    h->Step(1);
    EXPECT_EQ(Describe(UISystem::CurrentFrame()), FreshLayout());
}

// The count must rise even in a frame where nothing was changed, since an unknown component can't
// report its edits. The new offset of 120 then has to reach the frame with no other sign of
// change.
TEST_F(LayoutChangesTest, TreesWithUnknownLayoutComponentsAreLaidOutEveryFrame) {
    GameObject* canvas = MakeCanvas();
    GameObject* row = MakeRect("Row", canvas, {400, 100});
    auto* custom = row->AddComponent<CustomRow>();
    MakeRect("Box", row, {10, 10})->AddComponent<Image>();
    h->Step(2);
    const std::uint64_t laidOut = UILayout::ResolvedTreeCount();
    h->Step(1);
    EXPECT_GT(UILayout::ResolvedTreeCount(), laidOut);
    custom->offset = 120;
    h->Step(1);
    EXPECT_EQ(Describe(UISystem::CurrentFrame()), FreshLayout());
}

} // namespace
