/*
 * Lays out the active children of `content` as a row of equal pages and moves that row sideways by
 * one number, `scroll`. Drags change `scroll` directly, while `GoToPage` picks `target` and
 * `LateUpdate` eases `scroll` towards it whenever no drag is on. `ArrangeChildren` then turns
 * `scroll` into positions and records the view size from which `PageStep` derives the distance
 * between pages. Page indexes, the centred page and the resting positions all rest on that step,
 * and a change of centred page is announced from one place, `RaiseIfCentredChanged`.
 */
#include "engine/ui/PageScroller.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace eng {

PageScroller::PageScroller() = default;

// Rebuilt on each call, so an index counts active pages rather than siblings: with the first of
// three children inactive, page 0 is the second child. Hiding or destroying a page shifts the
// indexes after it.
std::vector<RectTransform*> PageScroller::Pages() const {
    std::vector<RectTransform*> out;
    RectTransform* c = content.Get();
    if (!c || !c->gameObject())
        return out;
    for (auto& child : c->gameObject()->children()) {
        if (!child->activeSelf() || child->destroyRequested())
            continue;
        if (RectTransform* rt = child->rectTransform())
            out.push_back(rt);
    }
    return out;
}

int PageScroller::pageCount() const {
    return static_cast<int>(Pages().size());
}

GameObject* PageScroller::GetPage(int index) const {
    auto pages = Pages();
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return nullptr;
    return pages[static_cast<size_t>(index)]->gameObject();
}

float PageScroller::PageStep() const {
    // Zero until the first `ArrangeChildren`, so an earlier call, such as the one from `Start`,
    // measures the object's own rectangle instead.
    float w = viewSize.x;
    if (w <= 0.0f)
        if (GameObject* go = gameObject(); go && go->rectTransform())
            w = UILayout::LocalRect(go->rectTransform()).w;
    // At least 1, because callers divide by the step.
    return std::max(1.0f, w + spacing);
}

int PageScroller::CenteredPage() const {
    int n = pageCount();
    if (n == 0)
        return -1;
    // With a step of 800, a scroll of 1300 gives 1.625 and rounds to page 2. The clamp covers a
    // drag past either end, where the quotient leaves the page range.
    return Mathf::Clamp(static_cast<int>(std::lround(scroll / PageStep())), 0, n - 1);
}

void PageScroller::AddPage(GameObject* page, int index) {
    RectTransform* c = content.Get();
    if (!page || !c)
        return;
    // The page joins the content first, so the count below already includes it if it is active. An
    // index outside the range leaves it where `SetParent` put it.
    page->transform()->SetParent(c, false);
    int pages = pageCount();
    if (index >= 0 && index < pages) {
        // Siblings that are not pages (none normally) keep their places; the page goes before page `index`.
        GameObject* before = GetPage(index);
        if (before && before != page)
            page->transform()->SetSiblingIndex(before->transform()->GetSiblingIndex());
    }
    if (RectTransform* rt = page->rectTransform()) {
        rt->anchorMin = {0.0f, 0.0f};
        rt->anchorMax = {0.0f, 1.0f};
        rt->pivot = {0.5f, 0.5f};
        ++rt->version;
    }
}

void PageScroller::RemovePage(int index) {
    GameObject* page = GetPage(index);
    if (!page)
        return;
    // Out of the layout at once; gone at the end of the frame.
    page->SetActive(false);
    Destroy(page);
    // The page is inactive by now, so it is no longer counted. Removing the last of three pages
    // while it is the target gives n = 2 and moves the target to 1.
    int n = pageCount();
    if (target >= n)
        target = std::max(0, n - 1);
}

void PageScroller::RemoveAllPages() {
    // Going backwards keeps the lower indexes valid while pages drop out of the list.
    for (int i = pageCount() - 1; i >= 0; --i)
        RemovePage(i);
    target = 0;
    scroll = 0.0f;
    settling = false;
    // No page has this index, so the next page to be centred is announced even if it is page 0.
    lastCentred = -1;
}

// Out of range indexes are clamped, which lets `NextPage` and `OnEndDrag` pass one beyond the end.
// An animated turn only sets the goal here; `LateUpdate` does the moving.
void PageScroller::GoToPage(int index, bool animated) {
    int n = pageCount();
    if (n == 0)
        return;
    target = Mathf::Clamp(index, 0, n - 1);
    velocity = 0.0f;
    if (animated) {
        settling = true;
    } else {
        settling = false;
        scroll = static_cast<float>(target) * PageStep();
        RaiseIfCentredChanged();
    }
}

void PageScroller::Start() {
    GoToPage(startingPage, false);
}

void PageScroller::OnDisable() {
    dragging = false;
    // No settling is left half done: the view jumps to its target, without raising the event here.
    if (settling) {
        scroll = static_cast<float>(target) * PageStep();
        settling = false;
    }
}

void PageScroller::RaiseIfCentredChanged() {
    int c = CenteredPage();
    if (c == lastCentred || c < 0)
        return;
    // Stored before the handlers run, so a handler that calls `GoToPage` doesn't get the same page
    // announced again.
    lastCentred = c;
    // A handler may destroy this scroller, so the handle is checked before another member is
    // touched.
    Handle<PageScroller> self(this);
    UIMethods::InvokeAll(onPageSelectedCalls, UIArgument{c});
    if (!self)
        return;
    onPageSelected.Invoke(c);
}

void PageScroller::LateUpdate() {
    int n = pageCount();
    if (n == 0) {
        lastCentred = -1;
        return;
    }
    if (target >= n)
        target = n - 1;
    if (!dragging) {
        float goal = static_cast<float>(target) * PageStep();
        // The comparison also catches a goal that moved without `GoToPage`, as when the view's
        // width changes the step.
        if (settling || scroll != goal) {
            float dt = Time::unscaledDeltaTime();
            // The share of the remaining gap to close depends on elapsed time, so the pace doesn't
            // vary with frame rate. At snapSpeed 12 and a 1/60 s frame it is 1 - exp(-0.2), about
            // 18%.
            float k = 1.0f - std::exp(-snapSpeed * dt);
            scroll += (goal - scroll) * k;
            // The easing only approaches the goal, so the last half unit is closed in one go.
            if (std::fabs(goal - scroll) < 0.5f) {
                scroll = goal;
                settling = false;
            }
        }
    }
    RaiseIfCentredChanged();
}

void PageScroller::ArrangeChildren(RectTransform&, const Rect& selfRect) {
    viewSize = {selfRect.w, selfRect.h};
    RectTransform* c = content.Get();
    if (!c)
        return;
    auto pages = Pages();
    float step = PageStep();
    // The last page has no gap after it: three pages 800 wide with spacing 20 have a step of 820
    // and a total of 2440.
    float total = pages.empty() ? 0.0f : step * static_cast<float>(pages.size()) - spacing;
    // The content spans the pages from the view's left edge, shifted by the scroll position.
    Vec2 amin{0.0f, 0.0f}, amax{0.0f, 1.0f};
    Vec2 pos{-scroll, 0.0f};
    // `version` goes up only when a value differs, so a layout pass that changes nothing leaves it
    // alone.
    if (c->anchorMin != amin || c->anchorMax != amax || c->pivot != Vec2{0.0f, 0.5f} ||
        c->sizeDelta != Vec2{total, 0.0f} || c->anchoredPosition != pos) {
        c->anchorMin = amin;
        c->anchorMax = amax;
        c->pivot = {0.0f, 0.5f};
        c->sizeDelta = {total, 0.0f};
        c->anchoredPosition = pos;
        ++c->version;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        RectTransform* p = pages[i];
        // The pivot is the page's middle, hence the half width. At width 800 and step 820, page 1
        // sits at 1220; a scroll of 820 brings it to 400, the middle of the view.
        Vec2 ppos{step * static_cast<float>(i) + selfRect.w * 0.5f, 0.0f};
        if (p->anchorMin != amin || p->anchorMax != amax || p->pivot != Vec2{0.5f, 0.5f} ||
            p->sizeDelta != Vec2{selfRect.w, 0.0f} || p->anchoredPosition != ppos) {
            p->anchorMin = amin;
            p->anchorMax = amax;
            p->pivot = {0.5f, 0.5f};
            p->sizeDelta = {selfRect.w, 0.0f};
            p->anchoredPosition = ppos;
            ++p->version;
        }
    }
}

void PageScroller::OnInitializePotentialDrag(PointerEventData&) {
    velocity = 0.0f;
}

void PageScroller::OnBeginDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || pageCount() == 0)
        return;
    Vec2 local;
    if (!UILayout::ScreenToLocal(transform(), eventData.position, local))
        return;
    dragging = true;
    // `LateUpdate` leaves `scroll` alone during the drag, and the release chooses a new target.
    settling = false;
    lastPointerX = local.x;
    dragStartScroll = scroll;
    velocity = 0.0f;
}

void PageScroller::OnDrag(PointerEventData& eventData) {
    if (!dragging)
        return;
    Vec2 local;
    if (!UILayout::ScreenToLocal(transform(), eventData.position, local))
        return;
    float dx = local.x - lastPointerX;
    lastPointerX = local.x;
    float maxScroll = PageStep() * static_cast<float>(std::max(0, pageCount() - 1));
    // Past the first or last page the pages follow the finger at half speed.
    if (scroll < 0.0f || scroll > maxScroll)
        dx *= 0.5f;
    // A finger moving left gives a negative dx and raises `scroll`, towards later pages.
    scroll -= dx;
    float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
    // Averages the old speed with this move's, so one jerky event doesn't decide the swipe. The
    // floor on dt avoids a division by zero.
    velocity = Mathf::LerpUnclamped(velocity, -dx / dt, 0.5f);
}

void PageScroller::OnEndDrag(PointerEventData&) {
    if (!dragging)
        return;
    dragging = false;
    int n = pageCount();
    if (n == 0)
        return;
    float step = PageStep();
    // Counted from where the drag began, so a swipe turns one page however far the finger went.
    int from = Mathf::Clamp(static_cast<int>(std::lround(dragStartScroll / step)), 0, n - 1);
    float moved = (scroll - dragStartScroll) / step;
    int next = from;
    if (std::fabs(velocity) >= swipeVelocity)
        next = from + (velocity > 0.0f ? 1 : -1);
    else if (std::fabs(moved) >= turnShare)
        next = Mathf::Clamp(static_cast<int>(std::lround(scroll / step)), 0, n - 1);
    GoToPage(next, true);
}

namespace {
// The file key "onPageSelected" fills `onPageSelectedCalls`, not the `UIEvent` member of that
// name.
const bool registered = RegisterComponent<PageScroller>("PageScroller")
                            .Field("content", &PageScroller::content)
                            .Field("spacing", &PageScroller::spacing)
                            .Field("startingPage", &PageScroller::startingPage)
                            .Field("snapSpeed", &PageScroller::snapSpeed)
                            .Field("swipeVelocity", &PageScroller::swipeVelocity)
                            .Field("turnShare", &PageScroller::turnShare)
                            .Field("onPageSelected", &PageScroller::onPageSelectedCalls)
                            .Done();
} // namespace

} // namespace eng
