#pragma once

#include "engine/core/Component.h"

/// Sets the canvas scaler of its object to a reference resolution of `baseWidth` x `baseHeight` and picks
/// whether the width or the height is matched: screens narrower than the reference match the width.
/// Setup runs once before the first frame (and whenever it is called).
class UIScaler : public eng::Component {
public:
    UIScaler() { receivesUpdates = false; }

    /// Reference size in pixels.
    float baseWidth = 1080.0f;
    float baseHeight = 1920.0f;

    void Setup();
    /// (baseHeight / screen height) / (baseWidth / screen width).
    float GetScreenRatio() const;

    void Start() override;
};
