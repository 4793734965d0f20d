#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace eng {

/// A rectangle of pixels inside a texture, rows counted from the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// Widths of a sprite's fixed edges for sliced drawing, in pixels.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    bool any() const { return left > 0.0f || bottom > 0.0f || right > 0.0f || top > 0.0f; }
};

/// A region of a texture with a pivot and a scale: the picture a sprite renderer or UI image shows.
/// Sprites of a sheet share its texture and are addressed "Sheet[name]".
class Sprite : public Asset {
public:
    Sprite(TexturePtr texture, PixelRect rect, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
           SpriteBorder border = {});

    /// The sprite's name inside its sheet.
    std::string name;
    TexturePtr texture;
    PixelRect rect;
    /// The origin of the sprite, as a fraction of its size from the bottom-left corner.
    Vec2 pivot{0.5f, 0.5f};
    /// Texture pixels per world unit (100 by default: the 540-pixel-wide screen shows 5.4 units).
    float pixelsPerUnit = 100.0f;
    SpriteBorder border;

    /// Size in world units.
    Vec2 size() const { return pixelSize() / pixelsPerUnit; }
    /// Size in pixels.
    Vec2 pixelSize() const { return {static_cast<float>(rect.w), static_cast<float>(rect.h)}; }
    /// The sprite's rectangle in its own space, world units, the pivot at the origin.
    Rect localBounds() const {
        const Vec2 s = size();
        return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace eng
