#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

/// Every contact callback of every Recorder, as "receiver:collision:other" or "receiver:trigger:other".
std::vector<std::string>& Events();

/// Writes the contact callbacks it receives into Events(), under its own label (the object's name by
/// default).
class Recorder : public eng::Component {
public:
    explicit Recorder(std::string l = {}) : label(std::move(l)) {}
    std::string label;
    eng::Collision2D last{};
    std::function<void(Recorder&)> onContact;

    void OnCollisionEnter2D(const eng::Collision2D& c) override;
    void OnTriggerEnter2D(eng::Collider2D* other) override;
    std::string Label() const { return label.empty() ? name() : label; }
};

/// A headless engine with physics set up from the repository's settings file, no gravity unless asked.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// An object at `pos` with a body of `type` (none when `withBody` is false) and a box or circle collider.
    eng::GameObject* Make(const std::string& name, eng::Vec2 pos, bool withBody, eng::RigidbodyType2D type,
                          bool circle = false, eng::Transform* parent = nullptr);
    void Frames(int n) { engine->StepFrames(n); }

    std::unique_ptr<eng::Engine> engine;
};

} // namespace physicstest
