#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace eng {

/// How a canvas reaches the screen. Both draw over the world in screen pixels; a camera canvas remembers its
/// camera (a render target's camera may show it) and sorts with the other canvases by its sorting order.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

/// The root of a UI tree. A canvas with no canvas above it covers the whole screen: its rectangle is the
/// screen in canvas units (screen pixels divided by the scale factor). A canvas nested inside another draws
/// as part of its parent, unless `overrideSorting` gives it a sorting order of its own.
///
/// Canvases draw after the world in increasing sorting order (then in the order they were first enabled);
/// within a canvas, parents draw before their children and siblings in order. Pointer hits are tested in the
/// reverse order, so the element drawn on top is hit first.
class Canvas : public Component {
public:
    Canvas();

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Canvases with a higher order draw over lower ones.
    int sortingOrder = 0;
    /// For a nested canvas: sort on its own instead of drawing inside its parent.
    bool overrideSorting = false;
    /// Screen pixels per canvas unit when no CanvasScaler sits on the object.
    float scaleFactor = 1.0f;
    /// The camera of a ScreenSpaceCamera canvas (a Camera component), or none.
    Handle<Component> worldCamera;
    /// Added to the sorting order by the screen navigator to place a scene at its popup depth.
    int depthOffset = 0;

    int EffectiveSortingOrder() const { return sortingOrder + depthOffset; }
    /// The scale factor in use: the CanvasScaler's for the current screen, else `scaleFactor`.
    float ResolvedScaleFactor() const;
    /// True when no enabled canvas sits above this one.
    bool isRootCanvas() const;
    /// The top canvas of this tree (itself when it is a root).
    Canvas* rootCanvas() const;
    /// Order in which canvases were first enabled; breaks ties of the sorting order.
    long long enableOrder() const { return order; }

    void OnEnable() override;

    /// Every live canvas (enabled or not), in creation order.
    static std::vector<Canvas*> AllCanvases();
    /// The same into `out` (cleared first), for per-frame callers that keep the vector.
    static void AllCanvases(std::vector<Canvas*>& out);

private:
    long long order = 0;
};

} // namespace eng
