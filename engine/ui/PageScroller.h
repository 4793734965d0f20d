#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UILayout.h"

#include <vector>

namespace eng {

class RectTransform;

/// A horizontal pager: the pages (the active children of `content`, in order) sit side by side, each the
/// size of the scroller's own rectangle, and the view always comes to rest on one of them. A drag moves the
/// pages with the finger; on release a quick swipe turns one page in its direction, a slow one settles on the
/// nearest page. The settling runs on real time. Whenever the page nearest the centre changes, onPageSelected
/// is raised with its index (the level pages switch their page dots with it).
class PageScroller : public Component,
                     public ILayoutGroupController,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    PageScroller();

    /// The object that holds the pages (laid out by the scroller).
    Handle<RectTransform> content;
    /// Gap between pages, in canvas units.
    float spacing = 0.0f;
    /// The page shown when the scroller starts.
    int startingPage = 0;
    /// How quickly the view settles on a page (1 / seconds).
    float snapSpeed = 12.0f;
    /// Release speed (canvas units per second) above which a drag turns a page.
    float swipeVelocity = 600.0f;
    /// Share of a page a slow drag must cover to turn it.
    float turnShare = 0.5f;

    /// Raised with the index of the page nearest the centre when it changes.
    UIEvent<int> onPageSelected;
    std::vector<PersistentCall> onPageSelectedCalls;

    int pageCount() const;
    GameObject* GetPage(int index) const;
    /// The page the view is settling on (or resting at).
    int currentPage() const { return target; }
    /// The page nearest the centre now.
    int CenteredPage() const;

    /// Puts `page` under the content at `index` (the end when out of range) and lays it out as a page.
    void AddPage(GameObject* page, int index = -1);
    /// Removes and destroys the page at `index`.
    void RemovePage(int index);
    /// Removes and destroys every page, the last first.
    void RemoveAllPages();
    /// Turns to a page: settling there over a few frames, or at once.
    void GoToPage(int index, bool animated = true);
    void NextPage() { GoToPage(target + 1); }
    void PreviousPage() { GoToPage(target - 1); }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    void ArrangeChildren(RectTransform& self, const Rect& selfLocalRect) override;
    float PreferredSize(const RectTransform&, int) const override { return -1.0f; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    /// The view's position in canvas units (page i rests at i times the page step).
    float scrollPosition() const { return scroll; }

private:
    std::vector<RectTransform*> Pages() const;
    float PageStep() const;
    void RaiseIfCentredChanged();

    float scroll = 0.0f;
    int target = 0;
    bool dragging = false;
    bool settling = false;
    float velocity = 0.0f;
    float lastPointerX = 0.0f;
    float dragStartScroll = 0.0f;
    Vec2 viewSize{0.0f, 0.0f};
    int lastCentred = -1;
};

} // namespace eng
