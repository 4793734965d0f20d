/*
 * Compares the screen's shape with the reference shape and sets the canvas scaler to match one
 * axis. Start runs Setup, which bases its choice on GetScreenRatio; on an object without a scaler
 * it just logs and returns.
 */
#include "game/Scripts/UI/UIScaler.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/CanvasScaler.h"

float UIScaler::GetScreenRatio() const {
    float w = static_cast<float>(eng::Screen::width());
    float h = static_cast<float>(eng::Screen::height());
    // Equals the screen's aspect divided by the reference aspect: 1080 x 2400 gives 0.8, so Setup
    // matches the width; 1536 x 2048 gives about 1.33, so it matches the height.
    return (baseHeight / h) / (baseWidth / w);
}

void UIScaler::Setup() {
    auto* scaler = GetComponent<eng::CanvasScaler>();
    if (!scaler) {
        eng::Log::Info("<color=red>CanvasScaler not found on " + name() + "!</color>");
        return;
    }
    scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {baseWidth, baseHeight};
    scaler->matchWidthOrHeight = GetScreenRatio() < 1.0f ? 0.0f : 1.0f;
}

void UIScaler::Start() {
    Setup();
}

namespace {
const bool registered = eng::RegisterComponent<UIScaler>("UIScaler")
                            .Field("baseWidth", &UIScaler::baseWidth)
                            .Field("baseHeight", &UIScaler::baseHeight)
                            .Done();
} // namespace
