#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

namespace eng {

/// Sets the scale factor of the canvas on the same object from the screen size.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    CanvasScaler() { receivesUpdates = false; }

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    /// The layout's design size in canvas units (pixels at scale 1).
    Vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 fits the reference width to the screen width, 1 the reference height to the screen height; values
    /// between blend the two on a logarithmic scale.
    float matchWidthOrHeight = 0.0f;
    /// Screen pixels per canvas unit in ConstantPixelSize mode.
    float scaleFactor = 1.0f;

    /// Screen pixels per canvas unit for a screen of this size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

} // namespace eng
