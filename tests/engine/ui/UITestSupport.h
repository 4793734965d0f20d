#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderModule.h"

#include <cstdint>
#include <vector>

#include <string>

namespace uitest {

/// A canvas that scales 1080 x 1920 to the screen (matching the width).
inline eng::GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    eng::GameObject* go = eng::GameObject::Create(name, nullptr, true);
    auto* canvas = go->AddComponent<eng::Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080.0f, 1920.0f};
    scaler->matchWidthOrHeight = 0.0f;
    return go;
}

/// A UI element with fixed anchors at `anchor`, its pivot in the middle.
inline eng::GameObject* MakeRect(const std::string& name, eng::GameObject* parent, eng::Vec2 size,
                                 eng::Vec2 position = {}, eng::Vec2 anchor = {0.5f, 0.5f}) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform(), true);
    eng::RectTransform* rt = go->rectTransform();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    return go;
}

/// A UI element stretched over its parent.
inline eng::GameObject* MakeStretched(const std::string& name, eng::GameObject* parent) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform(), true);
    eng::RectTransform* rt = go->rectTransform();
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->sizeDelta = {0.0f, 0.0f};
    return go;
}

/// The drawn pixel at screen point (x, y), origin bottom-left, as 0xRRGGBB (0xDEAD when nothing can be read).
inline std::uint32_t ScreenPixel(int x, int y) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!eng::RenderModuleDevice() || !eng::RenderModuleDevice()->ReadScreen(pixels, w, h))
        return 0xDEAD;
    return pixels[static_cast<size_t>((h - 1 - y) * w + x)] & 0xFFFFFFu;
}

} // namespace uitest
