#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Rect.h"
#include "engine/render/Affine2.h"

#include <cstdint>
#include <vector>

namespace eng {

class Canvas;
class GameObject;
class Graphic;
class RectTransform;
class Transform;

/// One UI element as this frame's layout resolved it.
struct UINode {
    Transform* transform = nullptr;
    /// Null for an object with a plain Transform inside a UI tree (it counts as a zero-size rectangle).
    RectTransform* rect = nullptr;
    /// The element's rectangle relative to its pivot, in canvas units.
    Rect localRect;
    /// Local space to screen pixels.
    Affine2 toScreen;
    /// Product of the canvas groups' alphas above and on the element.
    float alpha = 1.0f;
    /// False when a canvas group above or on it is not interactable.
    bool interactable = true;
    /// False when a canvas group above or on it lets pointer hits through.
    bool blocksRaycasts = true;
    /// Set when a mask above the element clips it; `clip` is in screen pixels.
    bool clipped = false;
    Rect clip;
    /// The canvas whose batch draws it (the root canvas or a nested canvas that sorts on its own).
    Canvas* canvas = nullptr;

    /// The element's rectangle on screen (the bounds when rotated).
    Rect ScreenRect() const { return toScreen.TransformRect(localRect); }
};

/// What one canvas with its own sorting draws, in draw order.
struct UIBatch {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    long long order = 0;
    struct Entry {
        Graphic* graphic;
        /// The same graphic, checked before drawing: a batch may outlive what it lists (an overlay drawn
        /// after its world was torn down).
        Handle<Graphic> handle;
        UINode node;
    };
    std::vector<Entry> graphics;
};

/// All canvases of a frame, in draw order (bottom first).
struct UIFrame {
    std::vector<UIBatch> batches;
};

/// A component that sizes its own object (a content size fitter). Runs during the layout pass before the
/// object's rectangle is resolved.
class ILayoutSelfController {
public:
    virtual ~ILayoutSelfController() = default;
    virtual void FitSize(RectTransform& self) = 0;
};

/// A component that places its object's children (a layout group, a page scroller). Runs during the layout
/// pass once the object's own rectangle is known.
class ILayoutGroupController {
public:
    virtual ~ILayoutGroupController() = default;
    virtual void ArrangeChildren(RectTransform& self, const Rect& selfLocalRect) = 0;
    /// The size the group wants along an axis (0 horizontal, 1 vertical), in canvas units, or a negative
    /// value for no preference.
    virtual float PreferredSize(const RectTransform& self, int axis) const = 0;
    /// The smallest size the group can take along an axis, or a negative value for none.
    virtual float MinSize(const RectTransform& self, int axis) const {
        (void)self;
        (void)axis;
        return -1.0f;
    }
};

/// A component that knows the size its own content wants (a label's text), read by layout groups and
/// content size fitters like a LayoutElement's sizes. Negative values mean no preference.
class ILayoutElementSource {
public:
    virtual ~ILayoutElementSource() = default;
    virtual float PreferredLayoutSize(const RectTransform& self, int axis) const = 0;
    virtual float MinLayoutSize(const RectTransform& self, int axis) const {
        (void)self;
        (void)axis;
        return -1.0f;
    }
};

/// A component that clips the objects below it to its rectangle (scroll view viewports).
class IClipper {
public:
    virtual ~IClipper() = default;
    virtual bool ClipsChildren() const = 0;
};

/// Resolves RectTransform chains to screen rectangles. The UI system keeps one frame up to date with Update
/// (before hit testing and before drawing); the queries below work any time from the current state.
class UILayout {
public:
    /// Applies layout controllers and resolves every active canvas, in draw order (every tree, whether it
    /// changed or not).
    static void Resolve(UIFrame& out);
    /// Brings `out` up to date: a root canvas's tree is laid out again only when something its layout reads
    /// changed since it was last laid out (its objects, their order and active state, rectangles and poses,
    /// the layout components, canvases and canvas groups and their fields, labels' text and font, the
    /// screen size and scale factor), or when its last pass moved rectangles the pass had already read.
    /// Trees that hold a layout component this check does not know are laid out every time. `out` is
    /// rebuilt only when a tree was laid out or the set of root canvases changed; returns whether it was.
    static bool Update(UIFrame& out);
    /// How many canvas trees were laid out so far (by Update and Resolve): tests and benchmarks read it.
    static std::uint64_t ResolvedTreeCount();
    /// Drops what Update keeps, so the next Update lays out every tree.
    static void ForgetTrees();

    /// Resolves one element on demand (walking up to its root canvas). False when it lies under no canvas.
    static bool ComputeNode(const Transform* transform, UINode& out);
    /// The element's rectangle relative to its pivot in canvas units (zero when it lies under no canvas).
    static Rect LocalRect(const RectTransform* rect);
    /// Screen pixels to the element's local space. False when it lies under no canvas.
    static bool ScreenToLocal(const Transform* transform, Vec2 screen, Vec2& local);
    /// The element's rectangle on screen.
    static Rect ScreenRect(const RectTransform* rect);

    /// The size a child asks of a layout group along an axis (a LayoutElement's, a nested group's, else its
    /// own size).
    static float PreferredSizeOf(const RectTransform& child, int axis);
    /// The smallest size a child allows along an axis (a LayoutElement's minimum, a nested group's minimum,
    /// else 0).
    static float MinSizeOf(const RectTransform& child, int axis);
    /// What the object itself asks for along an axis, from the components on it only (LayoutElement, layout
    /// group, label), or a negative value when none of them says. `minimum` picks the minimum sizes.
    static float OwnSize(const RectTransform& self, int axis, bool minimum);
    /// The children a layout group places: active, not being destroyed, with a RectTransform and without
    /// LayoutElement.ignoreLayout, in order.
    static std::vector<RectTransform*> LayoutChildren(const RectTransform& self);
    /// Moves a child to a fixed rectangle given from the group's top-left corner (x right, y down), bumping
    /// its version only when something changed.
    static void PlaceChild(RectTransform& child, float x, float y, float w, float h);
};

} // namespace eng
