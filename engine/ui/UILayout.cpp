#include "engine/ui/UILayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// What a component is to the layout, tested once per component and kept on it (Component::cachedKinds).
enum Kind : unsigned {
    kKnown = 1u << 0,
    kCanvas = 1u << 1,
    kGroup = 1u << 2,
    kGraphic = 1u << 3,
    kClipper = 1u << 4,
    kSelfController = 1u << 5,
    kGroupController = 1u << 6,
};

unsigned KindsOf(const Component* c) {
    if (!(c->cachedKinds & kKnown)) {
        unsigned k = kKnown;
        if (dynamic_cast<const Canvas*>(c))
            k |= kCanvas;
        if (dynamic_cast<const CanvasGroup*>(c))
            k |= kGroup;
        if (dynamic_cast<const Graphic*>(c))
            k |= kGraphic;
        if (dynamic_cast<const IClipper*>(c))
            k |= kClipper;
        if (dynamic_cast<const ILayoutSelfController*>(c))
            k |= kSelfController;
        if (dynamic_cast<const ILayoutGroupController*>(c))
            k |= kGroupController;
        c->cachedKinds = k;
    }
    return c->cachedKinds;
}

bool Is(const Component* c, Kind kind) {
    return (KindsOf(c) & kind) != 0;
}

/// The first enabled canvas on the object; `anyDisabled` tells whether a disabled one is there too.
Canvas* EnabledCanvasOn(const GameObject* go, bool* anyDisabled = nullptr) {
    Canvas* found = nullptr;
    for (auto& c : go->components()) {
        if (!Is(c.get(), kCanvas))
            continue;
        if (!c->enabled()) {
            if (anyDisabled)
                *anyDisabled = true;
        } else if (!found) {
            found = static_cast<Canvas*>(c.get());
        }
    }
    return found;
}

bool HasEnabledCanvasAbove(const GameObject* go) {
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
        if (EnabledCanvasOn(p))
            return true;
    return false;
}

void ApplyGroups(const GameObject* go, UINode& node) {
    for (auto& c : go->components()) {
        if (!Is(c.get(), kGroup) || !c->enabled())
            continue;
        auto* g = static_cast<CanvasGroup*>(c.get());
        if (g->ignoreParentGroups) {
            node.alpha = g->alpha;
            node.interactable = g->interactable;
            node.blocksRaycasts = g->blocksRaycasts;
        } else {
            node.alpha *= g->alpha;
            node.interactable = node.interactable && g->interactable;
            node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
        }
    }
}

// The node of a root canvas: the whole screen in canvas units, centred on the screen.
UINode RootNode(Canvas* canvas) {
    UINode node;
    GameObject* go = canvas->gameObject();
    node.transform = go->transform();
    node.rect = go->rectTransform();
    node.canvas = canvas;
    // Groups on the objects above a root canvas (a popup root being faded in) count too, outermost first.
    std::vector<const GameObject*> above;
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject())
        above.push_back(p);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        ApplyGroups(*it, node);
    float s = canvas->ResolvedScaleFactor();
    float w = static_cast<float>(Screen::width()) / s;
    float h = static_cast<float>(Screen::height()) / s;
    node.localRect = {-w * 0.5f, -h * 0.5f, w, h};
    if (RectTransform* rt = node.rect) {
        // A root canvas's rectangle is the screen's: keep its transform in step so scripts read true sizes.
        if (rt->sizeDelta != Vec2{w, h} || rt->anchorMin != Vec2{0.5f, 0.5f} ||
            rt->anchorMax != Vec2{0.5f, 0.5f} || rt->pivot != Vec2{0.5f, 0.5f} ||
            rt->anchoredPosition != Vec2{}) {
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
            rt->anchoredPosition = {};
            rt->sizeDelta = {w, h};
            ++rt->version;
        }
    }
    // The canvas's own scale (and its parents', such as a popup root being animated) scales the whole tree
    // about the screen centre.
    Vec2 lossy = go->transform()->lossyScale();
    node.toScreen = Affine2::Translate({static_cast<float>(Screen::width()) * 0.5f,
                                        static_cast<float>(Screen::height()) * 0.5f}) *
                    Affine2::Scale({s * lossy.x, s * lossy.y});
    return node;
}

// The node of a child element from its parent's node (no layout controllers run here).
UINode ChildNode(GameObject* go, const UINode& parent) {
    UINode node;
    node.transform = go->transform();
    node.rect = go->rectTransform();
    node.canvas = parent.canvas;
    node.alpha = parent.alpha;
    node.interactable = parent.interactable;
    node.blocksRaycasts = parent.blocksRaycasts;
    node.clipped = parent.clipped;
    node.clip = parent.clip;
    Transform* t = node.transform;
    Vec2 pivotPos;
    if (RectTransform* rt = node.rect) {
        Rect r = rt->RectIn(parent.localRect);
        pivotPos = {r.x + r.w * rt->pivot.x, r.y + r.h * rt->pivot.y};
        node.localRect = {-r.w * rt->pivot.x, -r.h * rt->pivot.y, r.w, r.h};
    } else {
        pivotPos = t->localPosition();
        node.localRect = {};
    }
    node.toScreen = parent.toScreen * Affine2::TRS(pivotPos, t->localRotation(), t->localScale());
    return node;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What a node passes down to its children: the clip of any clipper on it.
UINode ForChildren(const GameObject* go, const UINode& node) {
    UINode down = node;
    for (auto& c : go->components()) {
        if (!Is(c.get(), kClipper) || !c->enabled())
            continue;
        auto* clipper = dynamic_cast<IClipper*>(c.get());
        if (!clipper || !clipper->ClipsChildren())
            continue;
        Rect r = node.ScreenRect();
        down.clip = down.clipped ? Intersect(down.clip, r) : r;
        down.clipped = true;
    }
    return down;
}

struct Resolver {
    UIFrame& frame;

    void Visit(GameObject* go, const UINode& parent, std::size_t batch, bool isRoot) {
        UINode node;
        if (isRoot) {
            node = parent;
        } else {
            bool disabledCanvas = false;
            Canvas* nested = EnabledCanvasOn(go, &disabledCanvas);
            if (nested && nested->overrideSorting) {
                UIBatch b;
                b.canvas = nested;
                b.sortingOrder = nested->EffectiveSortingOrder();
                b.order = nested->enableOrder();
                frame.batches.push_back(std::move(b));
                batch = frame.batches.size() - 1;
            }
            // A disabled canvas hides everything below it.
            if (disabledCanvas)
                return;
            if (RectTransform* rt = go->rectTransform())
                for (auto& c : go->components())
                    if (Is(c.get(), kSelfController) && c->enabled())
                        if (auto* fitter = dynamic_cast<ILayoutSelfController*>(c.get()))
                            fitter->FitSize(*rt);
            node = ChildNode(go, parent);
            if (batch < frame.batches.size())
                node.canvas = frame.batches[batch].canvas;
        }
        ApplyGroups(go, node);
        for (auto& c : go->components()) {
            if (!Is(c.get(), kGraphic) || !c->enabled())
                continue;
            auto* g = static_cast<Graphic*>(c.get());
            frame.batches[batch].graphics.push_back({g, Handle<Graphic>(g), node});
        }
        if (RectTransform* rt = go->rectTransform())
            for (auto& c : go->components())
                if (Is(c.get(), kGroupController) && c->enabled())
                    if (auto* group = dynamic_cast<ILayoutGroupController*>(c.get()))
                        group->ArrangeChildren(*rt, node.localRect);
        UINode down = ForChildren(go, node);
        // Children may be added or removed by nothing here, but keep handles in case a layout call did.
        std::vector<Handle<GameObject>> kids;
        kids.reserve(go->children().size());
        for (auto& child : go->children())
            kids.emplace_back(child.get());
        for (auto& h : kids)
            if (GameObject* child = h.Get(); child && child->activeInHierarchy())
                Visit(child, down, batch, false);
    }
};

} // namespace

void UILayout::Resolve(UIFrame& out) {
    out.batches.clear();
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::AllCanvases()) {
        GameObject* go = c->gameObject();
        if (!go || !c->enabled() || !go->activeInHierarchy() || go->destroyRequested())
            continue;
        if (HasEnabledCanvasAbove(go))
            continue;
        // One root per object, even with two canvases on it.
        if (EnabledCanvasOn(go) != c)
            continue;
        roots.push_back(c);
    }
    Resolver r{out};
    for (Canvas* root : roots) {
        UIBatch b;
        b.canvas = root;
        b.sortingOrder = root->EffectiveSortingOrder();
        b.order = root->enableOrder();
        out.batches.push_back(std::move(b));
        r.Visit(root->gameObject(), RootNode(root), out.batches.size() - 1, true);
    }
    std::stable_sort(out.batches.begin(), out.batches.end(), [](const UIBatch& a, const UIBatch& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        return a.order < b.order;
    });
}

bool UILayout::ComputeNode(const Transform* transform, UINode& out) {
    if (!transform || !transform->gameObject())
        return false;
    std::vector<GameObject*> chain;
    GameObject* rootObject = nullptr;
    Canvas* rootCanvas = nullptr;
    for (GameObject* g = transform->gameObject(); g; g = g->parentObject()) {
        chain.push_back(g);
        if (Canvas* c = EnabledCanvasOn(g)) {
            rootObject = g;
            rootCanvas = c;
        }
    }
    if (!rootCanvas)
        return false;
    while (!chain.empty() && chain.back() != rootObject)
        chain.pop_back();
    UINode node = RootNode(rootCanvas);
    ApplyGroups(rootObject, node);
    chain.pop_back();
    while (!chain.empty()) {
        GameObject* g = chain.back();
        chain.pop_back();
        UINode parentDown = ForChildren(g->parentObject(), node);
        node = ChildNode(g, parentDown);
        if (Canvas* nested = EnabledCanvasOn(g); nested && nested->overrideSorting)
            node.canvas = nested;
        ApplyGroups(g, node);
    }
    out = node;
    return true;
}

Rect UILayout::LocalRect(const RectTransform* rect) {
    UINode node;
    if (!rect || !ComputeNode(rect, node))
        return {};
    return node.localRect;
}

bool UILayout::ScreenToLocal(const Transform* transform, Vec2 screen, Vec2& local) {
    UINode node;
    if (!ComputeNode(transform, node) || std::fabs(node.toScreen.Determinant()) < 1e-12f)
        return false;
    local = node.toScreen.Inverse().Apply(screen);
    return true;
}

Rect UILayout::ScreenRect(const RectTransform* rect) {
    UINode node;
    if (!rect || !ComputeNode(rect, node))
        return {};
    return node.ScreenRect();
}

std::vector<RectTransform*> UILayout::LayoutChildren(const RectTransform& self) {
    std::vector<RectTransform*> out;
    GameObject* go = self.gameObject();
    if (!go)
        return out;
    for (auto& child : go->children()) {
        if (!child->activeInHierarchy() || child->destroyRequested())
            continue;
        RectTransform* rt = child->rectTransform();
        if (!rt)
            continue;
        if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout)
            continue;
        out.push_back(rt);
    }
    return out;
}

void UILayout::PlaceChild(RectTransform& k, float x, float y, float w, float h) {
    const Vec2 amin{0.0f, 1.0f};
    const Vec2 pos{x + w * k.pivot.x, -y - h * (1.0f - k.pivot.y)};
    if (k.anchorMin != amin || k.anchorMax != amin || k.sizeDelta != Vec2{w, h} || k.anchoredPosition != pos) {
        k.anchorMin = k.anchorMax = amin;
        k.sizeDelta = {w, h};
        k.anchoredPosition = pos;
        ++k.version;
    }
}

float UILayout::OwnSize(const RectTransform& self, int axis, bool minimum) {
    GameObject* go = self.gameObject();
    if (!go)
        return -1.0f;
    if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
        float v = minimum ? (axis == 0 ? le->minWidth : le->minHeight)
                          : (axis == 0 ? le->preferredWidth : le->preferredHeight);
        if (v >= 0.0f)
            return v;
    }
    float best = -1.0f;
    for (auto& c : go->components()) {
        if (!c->enabled())
            continue;
        if (auto* group = dynamic_cast<ILayoutGroupController*>(c.get()))
            best = std::max(best, minimum ? group->MinSize(self, axis) : group->PreferredSize(self, axis));
        else if (auto* source = dynamic_cast<ILayoutElementSource*>(c.get()))
            best = std::max(best, minimum ? source->MinLayoutSize(self, axis)
                                          : source->PreferredLayoutSize(self, axis));
    }
    return best;
}

float UILayout::PreferredSizeOf(const RectTransform& child, int axis) {
    float own = OwnSize(child, axis, false);
    if (own >= 0.0f)
        return own;
    // A child with fixed anchors is as big as its size; one stretched along the axis has no size of its own.
    return axis == 0 ? child.sizeDelta.x : child.sizeDelta.y;
}

float UILayout::MinSizeOf(const RectTransform& child, int axis) {
    float own = OwnSize(child, axis, true);
    return own >= 0.0f ? own : 0.0f;
}

} // namespace eng
