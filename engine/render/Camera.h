#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Affine2.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace eng {

/// What a camera does to its target before drawing.
enum class CameraClearFlags {
    SolidColor, ///< fill with the background colour
    Nothing     ///< draw over what is there (a second camera over the first)
};

/// An orthographic camera looking down the z axis at the world. It shows a rectangle of the world centred
/// on its object's position, 2 x orthographicSize high and as wide as the output's aspect requires; it
/// draws into the screen, or into its target texture when it has one. Cameras draw lowest depth first.
///
/// Screen points are pixels of the output with the origin at the bottom-left corner, as input reports
/// touches. Camera rotation is not supported (the game never turns its cameras).
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    /// Half the view's height, in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    /// Draw order among cameras: lower first.
    float depth = 0.0f;
    /// Object layers this camera shows (bit i for layer i; all by default).
    int cullingMask = -1;
    /// Where it draws; null for the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    /// Output width over height.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    /// Output pixels per world unit.
    float pixelsPerUnit() const;
    /// The world rectangle the camera shows.
    Rect WorldViewRect() const;

    Vec2 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec2 world) const;
    /// Viewport points run 0..1 across the output.
    Vec2 WorldToViewportPoint(Vec2 world) const;
    Vec2 ViewportToWorldPoint(Vec2 viewport) const;
    /// World space to output pixels (origin bottom-left).
    Affine2 WorldToPixels() const;

    /// The first enabled camera tagged "MainCamera", else the first enabled camera, else null.
    static Camera* main();
    /// Every enabled camera on an active object, in creation order.
    static std::vector<Camera*> allCameras();

    /// Creation order, for stable sorting.
    std::uint64_t serial() const { return creationSerial; }

private:
    std::uint64_t creationSerial;
};

template <> struct EnumNames<CameraClearFlags> {
    static const std::vector<std::pair<CameraClearFlags, const char*>>* Names() {
        static const std::vector<std::pair<CameraClearFlags, const char*>> names = {
            {CameraClearFlags::SolidColor, "SolidColor"}, {CameraClearFlags::Nothing, "Nothing"}};
        return &names;
    }
};

} // namespace eng
