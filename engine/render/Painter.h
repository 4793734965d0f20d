#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Affine2.h"
#include "engine/render/Sprite.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class RenderDevice;
class RenderTexture;
class Texture;
class TextLayout;
struct TextStyle;

/// How a draw combines with the target.
enum class BlendMode {
    Alpha,    ///< painted over (straight alpha)
    Additive, ///< added to the target (glows)
    Opaque    ///< replaces the target's pixels
};

/// A vertex of Painter::DrawTriangles: a target-pixel position (origin bottom-left), a texture coordinate
/// (0..1 across the whole texture, v from the top) and a colour.
struct PainterVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// The low-level drawing API over the render device, shared by the world renderers and the UI toolkit.
///
/// Coordinates are pixels of the current target (the screen or a render texture) with the origin at the
/// bottom-left corner and y up, as input reports touches. A quad is given as the affine map of the unit
/// square: its corner (0, 0) shows the source rectangle's bottom-left, (1, 1) its top-right.
class Painter {
public:
    explicit Painter(RenderDevice& device);

    RenderDevice& device() const { return dev; }

    /// Draws into `target` from now on (null: the screen). Clears the clip stack.
    void SetTarget(const RenderTexture* target);
    int targetWidth() const { return targetW; }
    int targetHeight() const { return targetH; }
    /// Fills the whole target (ignores clipping). On a software screen the fill waits for the next draw,
    /// which may cover the whole screen anyway.
    void Clear(Color color);

    /// Draws `source` (texture pixels, rows from the top) of `texture` onto the unit quad mapped by `quad`.
    void DrawTexture(const Texture& texture, const PixelRect& source, const Affine2& quad,
                     Color tint = Color::White(), BlendMode blend = BlendMode::Alpha);
    /// The same with a colour per corner: bottom-left, bottom-right, top-right, top-left.
    void DrawTexture(const Texture& texture, const PixelRect& source, const Affine2& quad,
                     const Color corners[4], BlendMode blend = BlendMode::Alpha);
    /// Draws a whole texture into a target rectangle.
    void DrawTexture(const Texture& texture, const Rect& destination, Color tint = Color::White());
    /// Draws a sprite's picture onto the unit quad mapped by `quad`.
    void DrawSprite(const Sprite& sprite, const Affine2& quad, Color tint = Color::White(),
                    BlendMode blend = BlendMode::Alpha);
    /// Draws a sprite stretched into a target rectangle.
    void DrawSprite(const Sprite& sprite, const Rect& destination, Color tint = Color::White());
    /// Nine-slice drawing: the sprite's borders keep their size (times `borderScale`, target pixels per
    /// sprite pixel), the middle stretches. `toTarget` maps the rectangle's space to target pixels.
    void DrawSpriteSliced(const Sprite& sprite, const Rect& destination, Color tint, float borderScale = 1.0f,
                          const Affine2& toTarget = Affine2::Identity());
    /// Triangles with their own texture coordinates and colours (texture may be null for plain colour).
    void DrawTriangles(const Texture* texture, const std::vector<PainterVertex>& vertices,
                       const std::vector<int>& indices, BlendMode blend = BlendMode::Alpha);

    void FillRect(const Rect& rect, Color color);
    /// Fills the unit quad mapped by `quad`.
    void FillQuad(const Affine2& quad, Color color);

    /// Draws laid-out text; `toTarget` maps layout space (pixels, origin top-left of the block, y down) to
    /// the target.
    void DrawText(const TextLayout& layout, const Affine2& toTarget, Color tint = Color::White());
    /// Draws laid-out text with its block's top-left corner at `topLeft` (target pixels).
    void DrawText(const TextLayout& layout, Vec2 topLeft, Color tint = Color::White());
    /// Size of text set in `style`, in pixels (see TextLayout::Measure).
    static Vec2 MeasureText(std::string_view text, const TextStyle& style,
                            const std::vector<SpritePtr>* sprites = nullptr);

    /// Narrows drawing to `rect` (intersected with the current clip) until the matching PopClip.
    void PushClip(const Rect& rect);
    void PopClip();
    /// The current clip rectangle (the whole target when none is pushed).
    Rect clip() const;
    int clipDepth() const { return static_cast<int>(clips.size()); }

    /// Runs a clear of the screen held back by Clear (before the screen is read or shown).
    void FlushClear();

    /// Draw calls sent to the device since the painter was made (benchmarks).
    long long drawCalls() const { return calls; }

    // --- overlays --------------------------------------------------------------------------------------

    using OverlayDraw = std::function<void(Painter&)>;
    /// Registers a draw callback run after the world every frame, in screen pixels, lowest sorting order
    /// first (equal orders in registration order). UI canvases draw through this. Returns an id.
    static int AddOverlay(int sortingOrder, OverlayDraw draw, std::string name = {});
    static void RemoveOverlay(int id);
    static void SetOverlayOrder(int id, int sortingOrder);
    /// Runs the overlays in order (the frame's render pass calls it); a throwing overlay is logged.
    static void DrawOverlays(Painter& painter);
    static int OverlayCount();

private:
    void ApplyClip();
    /// Before a draw lands on the screen: a held-back clear is dropped when the draw `covers` the whole
    /// screen with opaque pixels, else run first.
    void Reach(bool covers);
    void ClearNow(Color color);
    /// True while nothing narrows drawing on the screen.
    bool Unclipped() const;
    /// One warning per sprite whose borders leave no middle to stretch.
    static void WarnNoMiddle(const Sprite& sprite);
    /// True when the target-space box misses the clip (nothing to draw).
    bool Culled(const Rect& box) const;
    void Geometry(const Texture* texture, const PixelRect& source, const Affine2& quad,
                  const Color corners[4], BlendMode blend);

    RenderDevice& dev;
    int targetW = 0;
    int targetH = 0;
    std::vector<Rect> clips;
    long long calls = 0;
    /// A clear of the screen waiting for the next draw (software screens: a full-screen opaque backdrop
    /// drawn next makes it pointless).
    bool clearPending = false;
    Color pendingClear;
    bool onScreen = true;
};

} // namespace eng
