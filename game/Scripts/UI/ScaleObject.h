#pragma once

#include "engine/core/Component.h"

/// Scales its object every frame by a factor taken from the screen's width-to-height ratio, so a piece of
/// the play area keeps the width it was made for on tall and wide screens.
class ScaleObject : public eng::Component {
public:
    /// Clamp the ratio before scaling.
    bool needClamp = true;
    /// The width term of the fit; overwritten every frame with the (clamped) ratio.
    float sceneWidth = 10.0f;
    /// The height term of the fit; overwritten every frame with 1.
    float sceneHeight = 10.0f;
    /// The object's scale before the fit factor is applied.
    float baseScale = 1.0f;

    /// Applies the fit once (single precision throughout).
    void ScaleObjectToScreen();
    /// Recognises the folded screens of some foldable phones by their aspect ratio; logs what it finds.
    bool CheckAspectRatio();
    /// The fit factor for a screen of W x H pixels with the current settings (updates the two terms).
    float ComputeScale(float screenWidth, float screenHeight);

    void LateUpdate() override;
};
