#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <any>

namespace eng {
class CanvasGroup;
}

/// A UI element that the debug switch (UIManager) hides and shows, through the observer topic "ACTIVE_UI".
/// Only its opacity changes: it stays in place and keeps taking input.
class UIActiveObject : public eng::Component {
public:
    UIActiveObject() { receivesUpdates = false; }

    /// The group it adds to its own object before its first frame.
    eng::Handle<eng::CanvasGroup> canvasGroup;

    /// The topic callback: true shows the element, false hides it.
    void OnSetActiveUI(const std::any& data);

    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed = false;
};
