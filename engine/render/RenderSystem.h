#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

class Camera;
class Painter;
class RenderDevice;
class Renderer;

/// The per-frame passes of the render module and the lists they walk: every live renderer and camera,
/// and the sorting layers.
class RenderSystem {
public:
    /// Sorting layers, back to front. "Default" is added at the front when missing. Unknown layer names
    /// sort as "Default" (reported once per name).
    static void SetSortingLayers(std::vector<std::string> names);
    static const std::vector<std::string>& SortingLayers();
    /// The layer's place in the list (that of "Default" for an unknown name).
    static int SortingLayerValue(const std::string& name);

    /// Decides every renderer's visibility and delivers OnBecameVisible / OnBecameInvisible.
    static void UpdateVisibility();
    /// Draws one frame: cameras with target textures, then screen cameras by depth, then the overlays.
    static void RenderFrame(RenderDevice& device);
    /// Draws what `camera` sees into the painter's current target (clearing first when it clears).
    static void DrawCamera(Painter& painter, Camera& camera);

    struct FrameStats {
        int renderers = 0;
        long long drawCalls = 0;
    };
    static FrameStats LastFrame();
    static std::size_t RendererCount();

    // Bookkeeping called by Renderer and Camera.
    static void Register(Renderer* renderer);
    static void Unregister(Renderer* renderer);
    static void RegisterCamera(Camera* camera);
    static void UnregisterCamera(Camera* camera);
    static const std::vector<Camera*>& Cameras();

private:
    /// The visibility pass's bookkeeping of renderers (RenderSystem.cpp).
    struct Book;
};

} // namespace eng
