/*
 * Computes how many screen pixels one canvas unit takes, and registers the component together with
 * the names of its enum values. Constant mode returns a fixed factor; the other mode takes the
 * ratio of screen to reference size on each axis, then picks one or blends the two. Fallbacks for
 * zero or negative sizes keep the divisions and logarithms defined.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace eng {

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    float refW = referenceResolution.x > 0.0f ? referenceResolution.x : 1.0f;
    float refH = referenceResolution.y > 0.0f ? referenceResolution.y : 1.0f;
    float sw = std::max(screenWidth, 1.0f) / refW;
    float sh = std::max(screenHeight, 1.0f) / refH;
    switch (screenMatchMode) {
    // For a 1080 by 1920 reference on a 1080 by 2400 screen, sw is 1 and sh is 1.25. Expand takes
    // 1, so the canvas is 1080 by 2400 units and the whole reference fits; Shrink takes 1.25,
    // giving 864 by 1920, which cuts into the width.
    case ScreenMatchMode::Expand:
        return std::min(sw, sh);
    case ScreenMatchMode::Shrink:
        return std::max(sw, sh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
        // Blending on a log scale keeps the two ends symmetric: halfway between "twice as wide" and "half as
        // tall" is 1, not 1.25.
        float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        float logW = std::log2(sw);
        float logH = std::log2(sh);
        return std::exp2(logW + (logH - logW) * t);
    }
    }
}

// A specialization must be declared before anything instantiates it, so this stays above the
// registration. The static table outlives the call, which keeps the returned pointer valid.
template <> struct EnumNames<CanvasScaler::ScaleMode> {
    static const std::vector<std::pair<CanvasScaler::ScaleMode, const char*>>* Names() {
        static const std::vector<std::pair<CanvasScaler::ScaleMode, const char*>> names = {
            {CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
            {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
        return &names;
    }
};

template <> struct EnumNames<CanvasScaler::ScreenMatchMode> {
    static const std::vector<std::pair<CanvasScaler::ScreenMatchMode, const char*>>* Names() {
        static const std::vector<std::pair<CanvasScaler::ScreenMatchMode, const char*>> names = {
            {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
            {CanvasScaler::ScreenMatchMode::Expand, "Expand"},
            {CanvasScaler::ScreenMatchMode::Shrink, "Shrink"}};
        return &names;
    }
};

namespace {
const bool registeredScaler = RegisterComponent<CanvasScaler>("CanvasScaler")
                                  .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
                                  .Field("referenceResolution", &CanvasScaler::referenceResolution)
                                  .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
                                  .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
                                  .Field("scaleFactor", &CanvasScaler::scaleFactor)
                                  .Done();
} // namespace

} // namespace eng
