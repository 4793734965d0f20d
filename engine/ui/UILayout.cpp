#include "engine/ui/UILayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PageScroller.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace eng {

namespace {

// What a component is to the layout, tested once per component and kept on it (Component::cachedKinds).
// The last group names the layout components whose inputs the change check knows (exact types); any other
// clipper, layout controller or size source is opaque to it, and its tree is laid out every time.
enum Kind : unsigned {
    kKnown = 1u << 0,
    kCanvas = 1u << 1,
    kGroup = 1u << 2,
    kGraphic = 1u << 3,
    kClipper = 1u << 4,
    kSelfController = 1u << 5,
    kGroupController = 1u << 6,
    kSource = 1u << 7,
    kLayoutElement = 1u << 8,
    kScaler = 1u << 9,
    kOpaque = 1u << 10,
    kLabel = 1u << 11,
    kLineGroup = 1u << 12,
    kGrid = 1u << 13,
    kPager = 1u << 14,
    kFitter = 1u << 15,
    kMask = 1u << 16,
};

constexpr unsigned kLayoutRoles = kClipper | kSelfController | kGroupController | kSource;
constexpr unsigned kKnownTypes = kLabel | kLineGroup | kGrid | kPager | kFitter | kMask;
/// Everything the change check records a component for.
constexpr unsigned kKeyed = kCanvas | kGroup | kGraphic | kLayoutRoles | kLayoutElement | kScaler;

unsigned ComputeKinds(const Component* c) {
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
    if (dynamic_cast<const ILayoutElementSource*>(c))
        k |= kSource;
    if (dynamic_cast<const LayoutElement*>(c))
        k |= kLayoutElement;
    if (dynamic_cast<const CanvasScaler*>(c))
        k |= kScaler;
    const std::type_info& type = typeid(*c);
    if (type == typeid(Label))
        k |= kLabel;
    else if (type == typeid(HorizontalLayoutGroup) || type == typeid(VerticalLayoutGroup) ||
             type == typeid(HorizontalOrVerticalLayoutGroup))
        k |= kLineGroup;
    else if (type == typeid(GridLayoutGroup))
        k |= kGrid;
    else if (type == typeid(PageScroller))
        k |= kPager;
    else if (type == typeid(ContentSizeFitter))
        k |= kFitter;
    else if (type == typeid(RectMask))
        k |= kMask;
    if ((k & kLayoutRoles) && !(k & kKnownTypes))
        k |= kOpaque;
    c->cachedKinds = k;
    return k;
}

inline unsigned KindsOf(const Component* c) {
    unsigned k = c->cachedKinds;
    return (k & kKnown) ? k : ComputeKinds(c);
}

bool Is(const Component* c, Kind kind) {
    return (KindsOf(c) & kind) != 0;
}

// The interfaces of a component, from its kinds: the known types are converted without a cast, others are
// cast only when their kinds say they have the interface.
IClipper* ClipperOf(Component* c, unsigned k) {
    if (k & kMask)
        return static_cast<RectMask*>(c);
    return (k & kClipper) ? dynamic_cast<IClipper*>(c) : nullptr;
}

ILayoutSelfController* SelfControllerOf(Component* c, unsigned k) {
    if (k & kFitter)
        return static_cast<ContentSizeFitter*>(c);
    return (k & kSelfController) ? dynamic_cast<ILayoutSelfController*>(c) : nullptr;
}

ILayoutGroupController* GroupControllerOf(Component* c, unsigned k) {
    if (k & kLineGroup)
        return static_cast<HorizontalOrVerticalLayoutGroup*>(c);
    if (k & kGrid)
        return static_cast<GridLayoutGroup*>(c);
    if (k & kPager)
        return static_cast<PageScroller*>(c);
    return (k & kGroupController) ? dynamic_cast<ILayoutGroupController*>(c) : nullptr;
}

ILayoutElementSource* SourceOf(Component* c, unsigned k) {
    if (k & kLabel)
        return static_cast<Label*>(c);
    return (k & kSource) ? dynamic_cast<ILayoutElementSource*>(c) : nullptr;
}

/// The object's first LayoutElement (enabled or not), as GetComponent would find it.
const LayoutElement* FirstLayoutElement(const GameObject* go) {
    for (auto& c : go->components())
        if (KindsOf(c.get()) & kLayoutElement)
            return static_cast<const LayoutElement*>(c.get());
    return nullptr;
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
        auto* clipper = ClipperOf(c.get(), KindsOf(c.get()));
        if (!clipper || !clipper->ClipsChildren())
            continue;
        Rect r = node.ScreenRect();
        down.clip = down.clipped ? Intersect(down.clip, r) : r;
        down.clipped = true;
    }
    return down;
}

// ---- The change check: everything a tree's layout reads, as a list of words ----

struct LayoutKey {
    LayoutKey() = default;
    // The write position points into `words`: a move keeps it valid, a copy would not.
    LayoutKey(const LayoutKey&) = delete;
    LayoutKey& operator=(const LayoutKey&) = delete;
    LayoutKey(LayoutKey&&) noexcept = default;
    LayoutKey& operator=(LayoutKey&&) noexcept = default;

    std::vector<std::uint32_t> words;
    /// Set when the tree holds a layout component whose inputs are not known here.
    bool opaque = false;

    void Clear() {
        words.resize(std::max<std::size_t>(words.size(), 256));
        at = words.data();
        end = at + words.size();
        opaque = false;
    }
    /// Makes room for `n` more words (every writer below asks before it writes).
    void Reserve(std::size_t n) {
        if (static_cast<std::size_t>(end - at) >= n)
            return;
        std::size_t used = static_cast<std::size_t>(at - words.data());
        words.resize(std::max(words.size() * 2, used + n));
        at = words.data() + used;
        end = words.data() + words.size();
    }
    /// The words written since Clear.
    std::size_t size() const { return static_cast<std::size_t>(at - words.data()); }
    bool SameAs(const LayoutKey& other) const {
        const std::uint32_t* mine = words.data();
        return size() == other.size() && std::equal(mine, mine + size(), other.words.data());
    }

    void U(std::uint32_t v) { *at++ = v; }
    void U64(std::uint64_t v) {
        U(static_cast<std::uint32_t>(v));
        U(static_cast<std::uint32_t>(v >> 32));
    }
    void I(int v) { U(static_cast<std::uint32_t>(v)); }
    // Bit patterns, so that any write that changes a value is seen (and a NaN compares equal to itself).
    void F(float v) { U(std::bit_cast<std::uint32_t>(v)); }
    void V(Vec2 v) {
        F(v.x);
        F(v.y);
    }
    void Id(const Object* o) { U64(o ? o->InstanceId() : 0); }
    void Pad(const RectOffset& p) {
        F(p.left);
        F(p.right);
        F(p.top);
        F(p.bottom);
    }

private:
    std::uint32_t* at = nullptr;
    std::uint32_t* end = nullptr;
};

/// Words any one component's record may take, apart from the lists (label sprites, pager pages).
constexpr std::size_t kComponentWords = 24;

void KeyComponent(const Component* c, unsigned k, LayoutKey& key) {
    key.Id(c);
    key.U(c->enabled() ? 1u : 0u);
    if (k & kOpaque)
        key.opaque = true;
    if (k & kCanvas) {
        auto* canvas = static_cast<const Canvas*>(c);
        key.U(canvas->overrideSorting ? 1u : 0u);
        key.I(canvas->EffectiveSortingOrder());
        key.U64(static_cast<std::uint64_t>(canvas->enableOrder()));
        key.F(canvas->scaleFactor);
    }
    if (k & kScaler) {
        // With the screen size (kept by the root's record) these give the root's scale factor.
        auto* scaler = static_cast<const CanvasScaler*>(c);
        key.I(static_cast<int>(scaler->uiScaleMode));
        key.V(scaler->referenceResolution);
        key.I(static_cast<int>(scaler->screenMatchMode));
        key.F(scaler->matchWidthOrHeight);
        key.F(scaler->scaleFactor);
    }
    if (k & kGroup) {
        auto* g = static_cast<const CanvasGroup*>(c);
        key.F(g->alpha);
        key.U((g->interactable ? 1u : 0u) | (g->blocksRaycasts ? 2u : 0u) | (g->ignoreParentGroups ? 4u : 0u));
    }
    if (k & kLayoutElement) {
        auto* le = static_cast<const LayoutElement*>(c);
        key.U(le->ignoreLayout ? 1u : 0u);
        key.F(le->preferredWidth);
        key.F(le->preferredHeight);
        key.F(le->minWidth);
        key.F(le->minHeight);
    }
    if (k & kLabel) {
        auto* label = static_cast<const Label*>(c);
        key.U64(std::hash<std::string_view>{}(label->text));
        key.U(static_cast<std::uint32_t>(label->text.size()));
        key.F(label->fontSize);
        key.F(label->lineSpacing);
        key.U((label->richText ? 1u : 0u) | (label->wrap ? 2u : 0u) | (label->bold ? 4u : 0u));
        key.U(static_cast<std::uint32_t>(label->sprites.size()));
        key.Reserve(2 * label->sprites.size());
        for (const SpritePtr& sprite : label->sprites)
            key.U64(reinterpret_cast<std::uintptr_t>(sprite.get()));
    } else if (k & kLineGroup) {
        auto* g = static_cast<const HorizontalOrVerticalLayoutGroup*>(c);
        key.Pad(g->padding);
        key.F(g->spacing);
        key.I(static_cast<int>(g->childAlignment));
        key.U((g->childControlWidth ? 1u : 0u) | (g->childControlHeight ? 2u : 0u) |
              (g->childForceExpandWidth ? 4u : 0u) | (g->childForceExpandHeight ? 8u : 0u));
    } else if (k & kGrid) {
        auto* g = static_cast<const GridLayoutGroup*>(c);
        key.Pad(g->padding);
        key.V(g->cellSize);
        key.V(g->spacing);
        key.I(static_cast<int>(g->childAlignment));
        key.I(static_cast<int>(g->constraint));
        key.I(g->constraintCount);
    } else if (k & kPager) {
        auto* pager = static_cast<const PageScroller*>(c);
        RectTransform* content = pager->content.Get();
        key.Id(content);
        key.F(pager->spacing);
        key.F(pager->scrollPosition());
        // The pages are the content's children that are active themselves (the content may sit elsewhere).
        if (GameObject* holder = content ? content->gameObject() : nullptr) {
            key.U(static_cast<std::uint32_t>(holder->children().size()));
            key.Reserve(3 * holder->children().size() + kComponentWords);
            for (auto& page : holder->children()) {
                key.Id(page.get());
                key.U((page->activeSelf() ? 1u : 0u) | (page->destroyRequested() ? 2u : 0u));
            }
        }
    } else if (k & kFitter) {
        auto* fitter = static_cast<const ContentSizeFitter*>(c);
        key.I(static_cast<int>(fitter->horizontalFit));
        key.I(static_cast<int>(fitter->verticalFit));
    }
}

void KeyTransform(const GameObject* go, LayoutKey& key) {
    const Transform* t = go->transform();
    if (const RectTransform* rt = go->rectTransform()) {
        key.V(rt->anchorMin);
        key.V(rt->anchorMax);
        key.V(rt->pivot);
        key.V(rt->sizeDelta);
        key.V(rt->anchoredPosition);
    } else {
        key.V(t->localPosition());
    }
    key.F(t->localRotation());
    key.V(t->localScale());
}

// The record of one object: its keyed components and its pose. True when a disabled canvas on it
// (not the root) hides what is below, as the resolver stops there.
bool KeyOwn(const GameObject* go, bool isRoot, LayoutKey& key) {
    key.Reserve(20 + kComponentWords * go->components().size());
    // Below the root the parent's record of the child already names it (KeyChild).
    if (isRoot)
        key.Id(go);
    bool disabledCanvas = false;
    for (auto& c : go->components()) {
        unsigned k = KindsOf(c.get());
        if (!(k & kKeyed))
            continue;
        if (!isRoot && (k & kCanvas) && !c->enabled())
            disabledCanvas = true;
        KeyComponent(c.get(), k, key);
    }
    KeyTransform(go, key);
    return disabledCanvas;
}

void KeyChildCount(const GameObject* go, LayoutKey& key) {
    key.Reserve(1);
    key.U(static_cast<std::uint32_t>(go->children().size()));
}

// One child as its parent sees it: which object, and whether it is active (then its own record follows).
void KeyChild(const GameObject* child, LayoutKey& key) {
    key.Reserve(3);
    key.Id(child);
    key.U((child->activeInHierarchy() ? 1u : 0u) | (child->activeSelf() ? 2u : 0u) |
          (child->destroyRequested() ? 4u : 0u));
}

// Follows the resolver's walk: the object's record, then every child with its flags, the active ones in full.
void KeyNode(const GameObject* go, bool isRoot, LayoutKey& key) {
    if (KeyOwn(go, isRoot, key))
        return;
    KeyChildCount(go, key);
    for (auto& child : go->children()) {
        KeyChild(child.get(), key);
        if (child->activeInHierarchy())
            KeyNode(child.get(), false, key);
    }
}

// What the tree's root reads besides its objects: the canvas's sorting, the screen, the font files, the scale
// of the objects above it and their canvas groups (a popup root being faded in). The scale factor follows from the screen
// and the canvas and scaler fields, which the root object's own record holds.
void KeyRoot(Canvas* root, LayoutKey& key) {
    key.Clear();
    GameObject* go = root->gameObject();
    key.Id(root);
    key.I(root->EffectiveSortingOrder());
    key.U64(static_cast<std::uint64_t>(root->enableOrder()));
    key.I(Screen::width());
    key.I(Screen::height());
    // Labels measure their text with the game's fonts.
    key.U(FontLibrary::FilesVersion());
    key.V(go->transform()->lossyScale());
    for (const GameObject* p = go->parentObject(); p; p = p->parentObject()) {
        key.Reserve(2 + kComponentWords * p->components().size());
        key.Id(p);
        for (auto& c : p->components())
            if (unsigned k = KindsOf(c.get()); k & kGroup)
                KeyComponent(c.get(), k & kGroup, key);
    }
}

void KeyTree(Canvas* root, LayoutKey& key) {
    KeyRoot(root, key);
    KeyNode(root->gameObject(), true, key);
}

struct Resolver {
    UIFrame& frame;
    /// What the pass read, as the change check records it (each object once its own layout is done, when
    /// nothing in the pass changes it any more).
    LayoutKey& key;
    /// Set when a layout component changed a rectangle that the pass may already have read (a fitter's
    /// size, a line group's placement): laying the tree out again may then give another result.
    bool unsettled = false;

    /// Child lists, one per depth, reused from object to object.
    std::vector<std::unique_ptr<std::vector<Handle<GameObject>>>> kidLists;
    std::size_t depth = 0;

    void Visit(GameObject* go, const UINode& parent, std::size_t batch, bool isRoot) {
        // What the components on the object are between them, so the passes below skip what is not there.
        unsigned kinds = 0;
        for (auto& c : go->components())
            kinds |= KindsOf(c.get());
        UINode node;
        if (isRoot) {
            node = parent;
        } else {
            bool disabledCanvas = false;
            Canvas* nested = (kinds & kCanvas) ? EnabledCanvasOn(go, &disabledCanvas) : nullptr;
            if (nested && nested->overrideSorting) {
                UIBatch b;
                b.canvas = nested;
                b.sortingOrder = nested->EffectiveSortingOrder();
                b.order = nested->enableOrder();
                frame.batches.push_back(std::move(b));
                batch = frame.batches.size() - 1;
            }
            // A disabled canvas hides everything below it.
            if (disabledCanvas) {
                KeyOwn(go, false, key);
                return;
            }
            if (RectTransform* rt = go->rectTransform(); rt && (kinds & kSelfController))
                for (auto& c : go->components())
                    if (Is(c.get(), kSelfController) && c->enabled())
                        if (auto* fitter = SelfControllerOf(c.get(), KindsOf(c.get()))) {
                            std::uint64_t before = ChangeCount::AnyChange();
                            fitter->FitSize(*rt);
                            if (ChangeCount::AnyChange() != before)
                                unsettled = true;
                        }
            node = ChildNode(go, parent);
            if (batch < frame.batches.size())
                node.canvas = frame.batches[batch].canvas;
        }
        KeyOwn(go, isRoot, key);
        if (kinds & kGroup)
            ApplyGroups(go, node);
        if (kinds & kGraphic)
            for (auto& c : go->components()) {
                if (!Is(c.get(), kGraphic) || !c->enabled())
                    continue;
                auto* g = static_cast<Graphic*>(c.get());
                frame.batches[batch].graphics.push_back({g, Handle<Graphic>(g), node});
            }
        if (RectTransform* rt = go->rectTransform(); rt && (kinds & kGroupController))
            for (auto& c : go->components())
                if (Is(c.get(), kGroupController) && c->enabled())
                    if (auto* group = GroupControllerOf(c.get(), KindsOf(c.get()))) {
                        std::uint64_t before = ChangeCount::AnyChange();
                        group->ArrangeChildren(*rt, node.localRect);
                        // Grids and pagers place their children from their own fields alone, before the
                        // children are visited, so what they change was read by no one yet.
                        if (!Is(c.get(), static_cast<Kind>(kGrid | kPager)) &&
                            ChangeCount::AnyChange() != before)
                            unsettled = true;
                    }
        KeyChildCount(go, key);
        if (go->children().empty())
            return;
        UINode down = (kinds & kClipper) ? ForChildren(go, node) : node;
        // Children may be added or removed by nothing here, but keep handles in case a layout call did.
        if (depth == kidLists.size())
            kidLists.push_back(std::make_unique<std::vector<Handle<GameObject>>>());
        std::vector<Handle<GameObject>>& kids = *kidLists[depth];
        kids.clear();
        for (auto& child : go->children())
            kids.emplace_back(child.get());
        ++depth;
        for (auto& h : kids) {
            GameObject* child = h.Get();
            if (!child)
                continue;
            KeyChild(child, key);
            if (child->activeInHierarchy())
                Visit(child, down, batch, false);
        }
        --depth;
    }
};

/// The root canvases of the frame (enabled, active, with no enabled canvas above), in creation order.
void RootCanvases(std::vector<Canvas*>& roots) {
    Canvas::AllCanvases(roots);
    std::erase_if(roots, [](Canvas* c) {
        GameObject* go = c->gameObject();
        if (!go || !c->enabled() || !go->activeInHierarchy() || go->destroyRequested())
            return true;
        if (HasEnabledCanvasAbove(go))
            return true;
        // One root per object, even with two canvases on it.
        return EnabledCanvasOn(go) != c;
    });
}

/// Lays out one canvas tree: its own batch first, then those of the nested canvases that sort on their own.
/// True when the pass left it unsettled (see Resolver::unsettled).
/// `key` receives what the pass read (see Resolver::key).
bool ResolveTree(Canvas* root, std::vector<UIBatch>& batches, LayoutKey& key) {
    UIFrame part;
    UIBatch b;
    b.canvas = root;
    b.sortingOrder = root->EffectiveSortingOrder();
    b.order = root->enableOrder();
    part.batches.push_back(std::move(b));
    UINode rootNode = RootNode(root);
    KeyRoot(root, key);
    Resolver r{part, key};
    r.Visit(root->gameObject(), rootNode, 0, true);
    batches = std::move(part.batches);
    return r.unsettled;
}

void SortBatches(UIFrame& frame) {
    std::stable_sort(frame.batches.begin(), frame.batches.end(), [](const UIBatch& a, const UIBatch& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        return a.order < b.order;
    });
}

/// A root canvas's tree as last laid out.
struct Tree {
    std::uint64_t id = 0;
    LayoutKey key;
    /// Lay it out at the next check whatever the key says (the last pass was unsettled or opaque).
    bool again = false;
    bool seen = false;
    std::vector<UIBatch> batches;
};

struct LayoutState {
    std::vector<Tree> trees;
    /// The roots of the frame last built, in order.
    std::vector<std::uint64_t> roots;
    const UIFrame* frame = nullptr;
    LayoutKey scratch;
    std::vector<Canvas*> canvases;
    bool busy = false;
    std::uint64_t treesResolved = 0;
};

LayoutState& State() {
    static LayoutState s;
    return s;
}

} // namespace

void UILayout::Resolve(UIFrame& out) {
    out.batches.clear();
    LayoutKey unused;
    std::vector<Canvas*> roots;
    RootCanvases(roots);
    for (Canvas* root : roots) {
        std::vector<UIBatch> batches;
        ResolveTree(root, batches, unused);
        ++State().treesResolved;
        for (UIBatch& b : batches)
            out.batches.push_back(std::move(b));
    }
    SortBatches(out);
}

bool UILayout::Update(UIFrame& out) {
    LayoutState& st = State();
    // A layout component that asks for the layout while its tree is being laid out gets the frame as it is.
    if (st.busy)
        return false;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(st.busy);
    std::vector<Canvas*>& roots = st.canvases;
    RootCanvases(roots);
    bool rebuild = st.frame != &out || roots.size() != st.roots.size();
    for (Tree& t : st.trees)
        t.seen = false;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        Canvas* root = roots[i];
        std::uint64_t id = root->InstanceId();
        if (!rebuild && st.roots[i] != id)
            rebuild = true;
        auto it = std::find_if(st.trees.begin(), st.trees.end(), [id](const Tree& t) { return t.id == id; });
        if (it == st.trees.end()) {
            st.trees.push_back({});
            it = st.trees.end() - 1;
            it->id = id;
            it->again = true;
        }
        Tree& tree = *it;
        tree.seen = true;
        if (!tree.again) {
            KeyTree(root, st.scratch);
            if (!st.scratch.opaque && st.scratch.SameAs(tree.key))
                continue;
        }
        // The key kept is what this pass read, its own placements included: what the next pass would read.
        bool unsettled = ResolveTree(root, tree.batches, tree.key);
        ++st.treesResolved;
        tree.again = unsettled || tree.key.opaque;
        rebuild = true;
    }
    std::erase_if(st.trees, [](const Tree& t) { return !t.seen; });
    if (!rebuild)
        return false;
    st.roots.clear();
    out.batches.clear();
    for (Canvas* root : roots) {
        std::uint64_t id = root->InstanceId();
        st.roots.push_back(id);
        auto it = std::find_if(st.trees.begin(), st.trees.end(), [id](const Tree& t) { return t.id == id; });
        out.batches.insert(out.batches.end(), it->batches.begin(), it->batches.end());
    }
    SortBatches(out);
    st.frame = &out;
    return true;
}

std::uint64_t UILayout::ResolvedTreeCount() {
    return State().treesResolved;
}

void UILayout::ForgetTrees() {
    LayoutState& st = State();
    st.trees.clear();
    st.roots.clear();
    st.frame = nullptr;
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
        if (auto* le = FirstLayoutElement(child.get()); le && le->enabled() && le->ignoreLayout)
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
    if (auto* le = FirstLayoutElement(go); le && le->enabled()) {
        float v = minimum ? (axis == 0 ? le->minWidth : le->minHeight)
                          : (axis == 0 ? le->preferredWidth : le->preferredHeight);
        if (v >= 0.0f)
            return v;
    }
    float best = -1.0f;
    for (auto& c : go->components()) {
        if (!c->enabled())
            continue;
        unsigned k = KindsOf(c.get());
        if (auto* group = GroupControllerOf(c.get(), k))
            best = std::max(best, minimum ? group->MinSize(self, axis) : group->PreferredSize(self, axis));
        else if (auto* source = SourceOf(c.get(), k))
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
