#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"

#include <memory>

namespace eng {
class Rigidbody2D;
class SpriteRenderer;
} // namespace eng

/// The root component of a booster pickup. The protector collects it by touching it: the pickup sound,
/// the kind's Active, and the pickup is gone.
class Buff : public eng::Component {
public:
    Buff() { receivesUpdates = false; }

    eng::Handle<eng::SpriteRenderer> view;
    eng::Handle<eng::Rigidbody2D> rb2D;
    std::shared_ptr<eng::Prefab> buffVFX;

    /// What the booster does when collected.
    virtual void Active() = 0;

    void OnTriggerEnter2D(eng::Collider2D* other) override;
};
