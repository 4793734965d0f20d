#pragma once

#include "engine/core/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Affine2.h"
#include "engine/ui/UITypes.h"

#include <string>
#include <vector>

namespace eng {

class GameObject;

/// One vertex of a UI mesh: a screen position and a texture coordinate in the sprite (0..1 over its region,
/// v up).
struct UIVertex {
    Vec2 position;
    Vec2 uv;
};

/// One thing a canvas draws, in screen pixels (origin bottom-left). The render bridge turns each into
/// Painter calls; tests read them to see what a screen would show.
struct UIDrawCommand {
    enum class Kind {
        Quad, ///< a sprite or texture (or a plain colour when `texture` is null) over a transformed rectangle
        Mesh, ///< triangles (`vertices`, three per triangle) of a sprite: filled images
        Text, ///< a rich-text run laid out in `rect`
    };
    Kind kind = Kind::Quad;
    /// The object that asked for it (for tests and debugging).
    const GameObject* source = nullptr;
    /// A render Sprite or RenderTexture, or null for a plain colour.
    AssetPtr texture;
    /// Local space (canvas units at the element's pivot) to screen pixels.
    Affine2 transform;
    /// The element's rectangle in its local space: the quad, or the text's layout box.
    Rect rect;
    /// For quads: the part of the texture shown, 0..1 over the sprite's region (v up).
    Rect uv{0, 0, 1, 1};
    /// For quads of a sprite with borders: nine-slice drawing (the borders keep their size).
    bool sliced = false;
    /// For sliced quads: canvas units per sprite pixel of the borders (100 / the sprite's pixels per unit).
    float borderScale = 1.0f;
    std::vector<UIVertex> vertices;
    /// Final colour, group alpha included.
    Color color;
    bool clipped = false;
    /// Screen-pixel clip rectangle when `clipped`.
    Rect clip;

    // Text only.
    std::string text;
    /// In canvas units (the bridge scales it with the transform).
    float fontSize = 36.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool bold = false;
    float lineSpacing = 1.0f;
    /// Sprites that <sprite=N> tags pick by index.
    std::vector<AssetPtr> inlineSprites;
};

/// What one canvas (or one canvas with its own sorting) draws this frame, in order.
struct UIDrawList {
    int sortingOrder = 0;
    std::vector<UIDrawCommand> commands;
};

} // namespace eng
