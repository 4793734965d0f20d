/*
 * Rescales the object in every LateUpdate from the current screen size, so a resize needs no event
 * of its own. ComputeScale rewrites sceneWidth and sceneHeight on each call before using them, so
 * values set in a scene do not affect the result; needClamp and baseScale do. CheckAspectRatio
 * stands apart: it logs the ratio and a possible match without touching the scale.
 */
#include "game/Scripts/UI/ScaleObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Approximate float equality: the difference below a millionth of the larger magnitude, and in any case
// below eight times the smallest positive float.
bool Approximately(float a, float b) {
    float scale = std::max(std::fabs(a), std::fabs(b));
    // The denormal floor lets two zeros compare equal: scale is then 0, and 0 < 0 would be false.
    return std::fabs(b - a) < std::max(0.000001f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

// Two decimals with halves rounded away from zero (0.625 reads "0.63"), the way the ratio has always been
// shown; printf would round the exact half to even. A float times 100 is exact in double.
std::string TwoDecimals(float value) {
    // For infinity fmod would return NaN, and casting that to int is undefined, so non-finite
    // values go straight to printf.
    if (!std::isfinite(value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        return text;
    }
    double hundredths = std::round(static_cast<double>(value) * 100.0);
    // Tested after rounding, so -0.004 prints as "0.00" without a minus sign.
    bool negative = hundredths < 0.0;
    double magnitude = std::fabs(hundredths);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.0f.%02d", negative ? "-" : "", std::floor(magnitude / 100.0),
                  static_cast<int>(std::fmod(magnitude, 100.0)));
    return text;
}

} // namespace

float ScaleObject::ComputeScale(float w, float h) {
    float r = w / h;
    if (needClamp) {
        // A ratio of 0.39 becomes 0.33, 0.45 passes unchanged, and 0.5625 is cut to 0.5 by the
        // clamp below.
        if (r < 0.4f)
            r = 0.33f;
        r = std::clamp(r, 0.0f, 0.5f);
    }
    sceneWidth = r;
    sceneHeight = 1.0f;
    float a = sceneWidth / w * h;
    float b = sceneHeight / h * w;
    // With clamping on and a base of 1, 1080 by 1920 gives a = 0.889 and b = 0.5625, so the scale
    // is 0.889; 1920 by 1080 gives a = 0.281 and b = 1.778, so b wins.
    return baseScale * std::max(a, b);
}

void ScaleObject::ScaleObjectToScreen() {
    float s =
        ComputeScale(static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
    if (eng::Transform* t = transform())
        t->SetLocalScale({s, s});
}

void ScaleObject::LateUpdate() {
    ScaleObjectToScreen();
}

bool ScaleObject::CheckAspectRatio() {
    float r = static_cast<float>(eng::Screen::width()) / static_cast<float>(eng::Screen::height());
    eng::Log::Info("Aspect Ratio: " + TwoDecimals(r) + ":1");
    struct Known {
        float ratio;
        const char* message;
    };
    static const Known known[] = {
        {2.3333333f, "This is a Z Fold 1 or Z Flip 2/3/4 when folded."},
        {2.5666666f, "This is a Z Fold 4 or Z Fold 5 when folded."},
        {2.7777777f, "This is a Z Fold 2 when folded."},
        {1.03f, "This is a Z Flip 5 when folded (almost square)."},
    };
    // The tolerance is about a millionth of the ratio, so 2.33 does not match the 2.3333333 entry.
    for (const Known& k : known)
        if (Approximately(r, k.ratio)) {
            eng::Log::Info(k.message);
            return true;
        }
    eng::Log::Info("Aspect ratio does not match a known Z Fold/Z Flip device.");
    return false;
}

namespace {
const bool registered = eng::RegisterComponent<ScaleObject>("ScaleObject")
                            .Field("needClamp", &ScaleObject::needClamp)
                            .Field("sceneWidth", &ScaleObject::sceneWidth)
                            .Field("sceneHeight", &ScaleObject::sceneHeight)
                            .Field("baseScale", &ScaleObject::baseScale)
                            .Done();
} // namespace
