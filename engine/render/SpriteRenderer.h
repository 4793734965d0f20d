#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <cstdint>

namespace eng {

/// How a sprite renderer fills its area.
enum class SpriteDrawMode {
    Simple, ///< the sprite at its own size
    Sliced  ///< nine-slice to `size`: the sprite's borders keep their size, the middle stretches
};

/// Draws a sprite at its object's transform: the sprite's pivot at the object's origin.
///
/// With a "gradient" material the sprite is shaded from the colour "_ColorA" at its bottom edge to
/// "_ColorB" at its top (property block first, then the material), times `color`.
class SpriteRenderer : public Renderer {
public:
    SpritePtr sprite;
    Color color = Color::White();
    /// Mirror about the object's origin.
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    /// The drawn size in world units when sliced (ignored when simple).
    Vec2 size{1.0f, 1.0f};

    /// Kept with the stamp of the world pose and the local rectangle it came from, so an unchanged
    /// renderer's box is not computed again.
    Rect bounds() const override;
    /// While the transform's kept pose is out of date, the box from its parent's kept map (no walk up the
    /// hierarchy).
    Rect QuickBounds(float& tolerance) const override;
    /// LocalRect().
    bool LocalBox(Rect& box) const override {
        box = LocalRect();
        return true;
    }
    void Render(RenderContext& context) override;

    /// The sprite's rectangle in the object's space, flips applied (world units).
    Rect LocalRect() const {
        if (!sprite)
            return {};
        Rect r = drawMode == SpriteDrawMode::Sliced
                     ? Rect(-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y)
                     : sprite->localBounds();
        if (flipX)
            r.x = -r.xMax();
        if (flipY)
            r.y = -r.yMax();
        return r;
    }

private:
    struct BoundsCache {
        std::uint64_t stamp = 0; // 0: nothing kept
        Rect local;
        Rect world;
    };
    mutable BoundsCache kept;
};

template <> struct EnumNames<SpriteDrawMode> {
    static const std::vector<std::pair<SpriteDrawMode, const char*>>* Names() {
        static const std::vector<std::pair<SpriteDrawMode, const char*>> names = {
            {SpriteDrawMode::Simple, "Simple"}, {SpriteDrawMode::Sliced, "Sliced"}};
        return &names;
    }
};

} // namespace eng
