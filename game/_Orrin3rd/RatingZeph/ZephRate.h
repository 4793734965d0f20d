#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <memory>

namespace eng {
class GameObject;
class Prefab;
} // namespace eng

/// Shows the rating sheet outside a popup: makes it under `canvasTrans` and slides it in. Without a host
/// popup the sheet only animates itself away when it hides.
class ZephRate : public eng::Component {
public:
    std::shared_ptr<eng::Prefab> ratePrefab;
    eng::Handle<eng::GameObject> canvasTrans;

    void CallRatePopup();
};
