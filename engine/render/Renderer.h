#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/render/Affine2.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class Camera;
class Painter;

/// What a renderer is given to draw itself with.
struct RenderContext {
    Painter& painter;
    const Camera& camera;
    /// World space to target pixels (origin bottom-left).
    Affine2 worldToTarget;
    /// Target pixels per world unit.
    float pixelsPerUnit = 100.0f;
};

/// Base of everything drawn in the world (sprites, text, particles, skeletons). The renderer's enabled
/// switch is the component's (SetEnabled). Renderers draw by sorting layer, then sorting order, then the
/// order they were created in; z plays no part.
///
/// Every frame the visibility pass decides isVisible (enabled, active, and its bounds overlap some
/// enabled camera's view that shows its layer) and calls OnBecameVisible / OnBecameInvisible on every
/// component of its object when that changes. A renderer starts invisible; one disabled while visible
/// becomes invisible in the next pass.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    /// The sorting layer by name ("Default" unless set); see RenderSystem::SetSortingLayers.
    std::string sortingLayerName = "Default";
    /// Order inside the sorting layer: larger draws later, in front.
    int sortingOrder = 0;
    /// Shared by every renderer that uses it; null draws with the plain sprite shader.
    MaterialPtr sharedMaterial;

    /// World-space box around what it draws.
    virtual Rect bounds() const = 0;
    /// The visibility pass's first look: a box within `tolerance` of bounds() in every coordinate
    /// (tolerance 0: bounds() itself), for renderers that can give one cheaper than bounds(). The pass asks
    /// bounds() whenever the box falls within the tolerance of a view's edge, so what it decides is exactly
    /// what bounds() would decide.
    virtual Rect QuickBounds(float& tolerance) const {
        tolerance = 0.0f;
        return bounds();
    }
    /// A rectangle in the object's own space whose box under the world map holds bounds() (up to rounding),
    /// for renderers whose bounds follow from their world map and such a rectangle alone (false for the
    /// others). The visibility pass judges such renderers that share a parent together, by the box around
    /// all of them, and asks for it every pass to see whether it changed.
    virtual bool LocalBox(Rect& box) const {
        (void)box;
        return false;
    }
    /// As of the last visibility pass.
    bool isVisible() const { return visible; }

    /// Per-renderer material values (the backdrops' gradient colours): copied in.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock = block; }
    /// Copies the block out (empty when none was set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock; }
    bool HasPropertyBlock() const { return !propertyBlock.isEmpty(); }
    const MaterialPropertyBlock& propertyBlockRef() const { return propertyBlock; }
    /// A material colour: the property block's, else the shared material's, else `fallback`.
    Color MaterialColor(const char* name, Color fallback = Color::White()) const;

    /// The layer's place in the sorting-layer list.
    int sortingLayerValue() const;
    std::uint64_t serial() const { return creationSerial; }

    /// Draws itself with the camera's mapping.
    virtual void Render(RenderContext& context) = 0;

    /// Writes the last frame drawn as a PNG (the render module must be set up). False, logged, on failure.
    static bool SaveScreenshot(const std::string& path);

private:
    friend class RenderSystem;
    MaterialPropertyBlock propertyBlock;
    std::uint64_t creationSerial;
    bool visible = false;
    int registryIndex = -1;
    // Where the visibility pass keeps it: its place among the renderers judged with their siblings, or
    // among those judged one by one.
    int groupSlot = -1;
    int looseSlot = -1;
};

} // namespace eng
