// Buttons, toggles, pointer events, scroll views and the page scroller, driven through touch 0 as a finger
// would drive them.

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UITestSupport.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

using namespace eng;
using uitest::MakeCanvas;
using uitest::MakeRect;
using uitest::MakeStretched;

namespace {

/// Records the pointer events it gets.
class PointerProbe : public Image,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    // Names are kept in order of arrival, so a test can compare the whole sequence and catch a
    // missing, extra or misplaced event.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
};

/// A target for handlers bound in files.
class ClickTarget : public Component {
public:
    int clicks = 0;
    // Starts at a value the prefab never passes, so reading 3 later proves that the handler ran
    // with its argument.
    int lastValue = -1;
    bool lastState = false;
    void Clicked() { ++clicks; }
    void Picked(int v) { lastValue = v; }
    void Switched(bool on) { lastState = on; }
};
// Runs during static initialisation, before the tests start. The type is registered first, then
// its methods; the chain stops at the first failure. The strings are the names that the prefab
// text uses under "component" and "method".
const bool clickTargetRegistered =
    RegisterComponent<ClickTarget>("ClickTarget").Done() &&
    UIMethods::Register<ClickTarget>("ClickTarget", "Clicked", &ClickTarget::Clicked) &&
    UIMethods::Register<ClickTarget>("ClickTarget", "Picked", &ClickTarget::Picked) &&
    UIMethods::Register<ClickTarget>("ClickTarget", "Switched", &ClickTarget::Switched);

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bgtest::HarnessOptions o;
        // These tests read layout and component state instead of pixels, so nothing has to be
        // drawn.
        o.render = false;
        o.navigator = false;
        h = std::make_unique<bgtest::ScreenHarness>(o);
        canvas = MakeCanvas();
        h->Step(1);
    }
    void TearDown() override { h.reset(); }
    // Gives the element's middle in screen pixels, the space that taps and drags use. Layout is
    // resolved first, so a rectangle created or moved since the last step counts at its new place.
    Vec2 Centre(GameObject* go) {
        UISystem::Resolve();
        return UILayout::ScreenRect(go->rectTransform()).Center();
    }
    // The Image goes on the same object as the Button; the tint test reads the pressed colour from
    // it.
    Button* MakeButton(const std::string& name, Vec2 size = {300, 120}, Vec2 pos = {}) {
        GameObject* go = MakeRect(name, canvas, size, pos);
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
    std::unique_ptr<bgtest::ScreenHarness> h;
    GameObject* canvas = nullptr;
};

TEST_F(WidgetsTest, PointerEventsArriveInOrder) {
    GameObject* go = MakeRect("Probe", canvas, {200, 200});
    auto* probe = go->AddComponent<PointerProbe>();
    h->TapAt(Centre(go));
    // A tap ends with "exit", because a lifted finger no longer points at anything.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
    // Pressed on it, released elsewhere: no click.
    probe->events.clear();
    // The 200-unit square covers 100 pixels around the screen's centre, so (10, 10) is well
    // outside. The finger leaves before it lifts, which puts "exit" ahead of "up"; "up" still goes
    // to the element that was pressed.
    h->Drag(Centre(go), {10, 10}, 5);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "down", "exit", "up"}));
}

TEST_F(WidgetsTest, ButtonClicksOnlyWhenInteractable) {
    Button* button = MakeButton("Play");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Vec2 at = Centre(button->gameObject());
    h->TapAt(at);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    h->TapAt(at);
    EXPECT_EQ(clicks, 1);
    button->interactable = true;
    // The group sits on the canvas, an ancestor of the button, so the button's own flag stays true
    // while the group blocks it.
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    h->TapAt(at);
    EXPECT_EQ(clicks, 1) << "a group that is not interactable disables the buttons below it";
    group->interactable = true;
    // A listener may remove itself while the click is sent.
    int id = 0;
    // The id is captured by reference and must be declared beforehand, since its value is known
    // only after AddListener returns. The first tap runs both listeners and the second just the
    // counter, taking clicks from 1 to 3 and leaving one listener.
    id = button->onClick.AddListener([&] { button->onClick.RemoveListener(id); });
    h->TapAt(at);
    h->TapAt(at);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
}

TEST_F(WidgetsTest, ButtonTintsWhilePressedAndScalesWithFeedback) {
    Button* button = MakeButton("Play");
    button->scaleOnPress = true;
    button->pressedScale = 0.9f;
    auto* image = button->GetComponent<Image>();
    Vec2 at = Centre(button->gameObject());
    // The press is injected without a release, so the button stays held through the following
    // steps.
    Input::InjectPointerDown(at);
    // Twelve steps give the scale time to reach its target; it is then compared closely with 0.9.
    h->Step(12);
    EXPECT_EQ(image->tint, button->pressedColor);
    EXPECT_NEAR(button->transform()->localScale().x, 0.9f, 1e-4f);
    Input::InjectPointerUp(at);
    h->Step(12);
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NE(image->tint, button->pressedColor);
}

TEST_F(WidgetsTest, ADragThatStartsOnAButtonInsideAListDoesNotClick) {
    GameObject* view = MakeRect("View", canvas, {1000, 400});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    GameObject* content = MakeRect("Content", view, {3000, 400}, {}, {0, 0.5f});
    // With anchor and pivot both at the left edge, an anchored x of 0 lines up the starts of list
    // and view, and negative values scroll forward.
    content->rectTransform()->pivot = {0, 0.5f};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->rectTransform();
    scroll->vertical = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    GameObject* item = MakeRect("Item", content, {200, 200}, {300, 0}, {0, 0.5f});
    item->AddComponent<Image>();
    int clicks = 0;
    item->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Vec2 start = Centre(item);
    // 200 pixels are 400 canvas units at half scale. The item travels along under the finger, so
    // the click has to be cancelled by the drag itself, not by the finger leaving the button.
    h->Drag(start, start - Vec2{200, 0}, 10);
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(content->rectTransform()->anchoredPosition.x, -300.0f) << "the list followed the finger";
    // Clamped at the start: dragging right from the first item does not move the list past its edge.
    content->rectTransform()->SetAnchoredPosition({0, 0});
    // Clears any speed left from the first drag, which could otherwise move the list away from the
    // position just set.
    scroll->StopMovement();
    // The start point is still on the item, because the list is back at 0.
    h->Drag(start, start + Vec2{200, 0}, 10);
    h->Step(30);
    EXPECT_NEAR(content->rectTransform()->anchoredPosition.x, 0.0f, 1e-3f);
    // A plain tap still clicks.
    h->TapAt(Centre(item));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, ElasticListSpringsBackAfterBeingPulledPastItsStart) {
    GameObject* view = MakeRect("View", canvas, {1000, 400});
    view->AddComponent<Image>();
    GameObject* content = MakeRect("Content", view, {3000, 400}, {}, {0, 0.5f});
    content->rectTransform()->pivot = {0, 0.5f};
    // Starts 500 units into the list, so the drag of 400 pixels, or 800 units, has enough length
    // to go past the start.
    content->rectTransform()->anchoredPosition = {-500, 0};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->rectTransform();
    scroll->vertical = false;
    Vec2 c = Centre(view);
    h->Drag(c, c + Vec2{400, 0}, 8);
    EXPECT_GT(content->rectTransform()->anchoredPosition.x, 0.0f) << "pulled past the start";
    // Gives the spring time to finish; the list then rests within half a unit of its start.
    h->Step(120);
    EXPECT_NEAR(content->rectTransform()->anchoredPosition.x, 0.0f, 0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.0f, 1e-3f);
    scroll->SetHorizontalNormalizedPosition(1.0f);
    // The far end is view width minus content width: 1000 - 3000 = -2000. The setter takes effect
    // at once, with no step in between.
    EXPECT_NEAR(content->rectTransform()->anchoredPosition.x, -2000.0f, 1e-2f);
}

TEST_F(WidgetsTest, ToggleFlipsOnTapAndReportsTheNewState) {
    GameObject* go = MakeRect("Music", canvas, {200, 100});
    go->AddComponent<Image>();
    GameObject* check = MakeStretched("Check", go);
    auto* checkImage = check->AddComponent<Image>();
    // The check covers the whole toggle, so it is kept out of hit testing and the tap lands on the
    // toggle's own Image.
    checkImage->raycastTarget = false;
    auto* toggle = go->AddComponent<Toggle>();
    toggle->graphic = checkImage;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    ASSERT_TRUE(toggle->isOn());
    h->TapAt(Centre(go));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(checkImage->crossFadeAlpha, 0.0f) << "the check graphic hides while off";
    h->TapAt(Centre(go));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // The toggle is already on after two taps, so this call changes nothing and sends nothing. The
    // next one does change the state, and the graphic follows, but listeners are not told.
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen.size(), 2u) << "no event without a change, none without notify";
    EXPECT_FLOAT_EQ(checkImage->crossFadeAlpha, 0.0f);
    // A real change again, from off to on, so a third event arrives.
    toggle->SetIsOn(true);
    EXPECT_EQ(seen.back(), true);
}

TEST_F(WidgetsTest, HandlersBoundInFilesRunWithTheirArguments) {
    std::string error;
    // The handlers sit on the child elements, yet the target "." finds ClickTarget on Panel, so
    // the path counts from the prefab's root. The button has two bindings, one without an argument
    // and one with a fixed int.
    auto prefab = Prefab::FromText(R"({
        "name": "Panel", "rect": {"sizeDelta": [600, 600]},
        "components": [{"type": "ClickTarget"}],
        "children": [
            {"name": "btn", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [0, 150]},
             "components": [{"type": "Image"},
                            {"type": "Button", "onClick": [{"target": ".", "component": "ClickTarget", "method": "Clicked"},
                                                           {"target": ".", "component": "ClickTarget", "method": "Picked", "int": 3}]}]},
            {"name": "tog", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [0, -150]},
             "components": [{"type": "Image"},
                            {"type": "Toggle", "isOn": false,
                             "onValueChanged": [{"target": ".", "component": "ClickTarget", "method": "Switched"}]}]}
        ]})",
                                   "panel.json", error);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(prefab->ProblemCount(), 0);
    GameObject* panel = prefab->Instantiate(canvas->transform());
    auto* target = panel->GetComponent<ClickTarget>();
    // One tap runs both of the button's bindings, which is why the count and the value are checked
    // together.
    h->Tap("Canvas/Panel/btn");
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(target->lastValue, 3);
    // The toggle starts off and lastState starts false, so true can only come from the bound
    // method being called with the new state.
    h->Tap("Canvas/Panel/tog");
    EXPECT_TRUE(target->lastState) << "a toggle hands its new state to the bound method";

    // Emptied first, so the search below finds only messages from loading the second prefab.
    h->log().Clear();
    auto bad = Prefab::FromText(R"({"name": "Bad", "rect": {}, "components": [{"type": "Button",
        "onClick": [{"target": ".", "component": "ClickTarget", "method": "NoSuchMethod"}]}]})",
                                "bad.json", error);
    // An unknown method does not make the load fail: the prefab is still returned, and the problem
    // shows up as an error in the log.
    ASSERT_TRUE(bad);
    EXPECT_TRUE(h->log().Contains(LogLevel::Error, "NoSuchMethod"));
}

TEST_F(WidgetsTest, PageScrollerTurnsAndSettlesOnPages) {
    GameObject* view = MakeRect("Pages", canvas, {1080, 800});
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    GameObject* content = MakeStretched("Content", view);
    auto* pager = view->AddComponent<PageScroller>();
    pager->content = content->rectTransform();
    std::vector<int> selected;
    // Added before the pages, so the selection of the first page is recorded too.
    pager->onPageSelected.AddListener([&](int page) { selected.push_back(page); });
    for (int i = 0; i < 3; ++i) {
        // Pages are created without a parent; AddPage puts them under the content, which the paths
        // used below rely on.
        GameObject* page = GameObject::Create("Page" + std::to_string(i), nullptr, true);
        page->AddComponent<Image>();
        pager->AddPage(page);
    }
    h->Step(2);
    EXPECT_EQ(pager->pageCount(), 3);
    // Adding three pages reports one selection, for page 0, not one for each page.
    EXPECT_EQ(selected, (std::vector<int>{0}));
    // Each page is the size of the view, side by side.
    EXPECT_NEAR(h->ScreenRect("Canvas/Pages/Content/Page1").x, 540.0f, 1e-2f);
    // The view is 1080 units wide, or 540 pixels, so page 1 begins where page 0 ends.
    EXPECT_NEAR(h->ScreenRect("Canvas/Pages/Content/Page1").w, 540.0f, 1e-2f);

    // Passing false jumps without animation, so both the event and the new position can be checked
    // before another step.
    pager->GoToPage(2, false);
    EXPECT_EQ(selected.back(), 2);
    EXPECT_NEAR(h->ScreenRect("Canvas/Pages/Content/Page2").x, 0.0f, 1e-2f);

    // A quick swipe to the right turns back one page.
    Vec2 c = Centre(view);
    // 120 pixels are 240 units, less than half a page of 1080, so it is the speed of the swipe
    // that turns the page, not its length.
    h->Drag(c, c + Vec2{120, 0}, 3);
    // Page 1 rests at 1 * 1080. The exact comparison holds because the scroller ends on the page
    // position itself; the wait is limited to 120.
    h->RunUntil([&] { return pager->scrollPosition() == 1080.0f; }, 120);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(selected.back(), 1);
    // A slow, short drag settles back on the same page.
    h->Drag(c, c - Vec2{60, 0}, 40);
    h->Step(90);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_FLOAT_EQ(pager->scrollPosition(), 1080.0f);

    GameObject* first = GameObject::Create("NewFirst", nullptr, true);
    // Index 0 inserts in front of the existing pages instead of appending.
    pager->AddPage(first, 0);
    EXPECT_EQ(pager->GetPage(0), first);
    pager->RemoveAllPages();
    EXPECT_EQ(pager->pageCount(), 0);
    // The page count drops to zero immediately, but the children are checked after a step, once
    // their destruction has been carried out.
    h->Step(1);
    EXPECT_EQ(content->children().size(), 0u) << "removed pages are destroyed";
}

} // namespace
