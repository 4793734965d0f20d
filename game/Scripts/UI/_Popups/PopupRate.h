#pragma once

#include "engine/core/Handle.h"
#include "game/Scripts/UI/QorController.h"

#include <memory>

namespace eng {
class GameObject;
class Prefab;
} // namespace eng
namespace Zeph::Rate {
class RateManager;
}

/// The frame of the rating sheet ("PopupRate"): at each opening it makes a fresh sheet from its template in
/// `container` and counts the showing in the profile (`showRateCounter`). The sheet closes it through
/// OnKeyBack when it hides; the back key does the same. Posts "rate_popup_shown" {"count"}.
class PopupRate : public QorController {
public:
    /// The rating sheet's template.
    std::shared_ptr<eng::Prefab> ratePrefab;
    eng::Handle<eng::GameObject> container;
    eng::Handle<Zeph::Rate::RateManager> rate;

    void OnEnable() override;
    void Init();
};
