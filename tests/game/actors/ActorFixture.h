#pragma once

#include "engine/math/Vec2.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Camera;
class GameObject;
} // namespace eng
class BallController;
class GameController;

namespace actortest {

/// A headless engine with every module and the repository's content, a main camera showing the game's
/// 5.4 x 9.6 view centred on the origin, and the game controller. The controller's own frame work stays
/// idle: no protector is registered with it, so the tests step the actors by hand.
class ActorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Instantiates a prefab by address at a world position (a test failure when it does not load).
    eng::GameObject* Spawn(const std::string& address, eng::Vec2 at = {}, eng::Transform* parent = nullptr);
    /// The "Balloon" template at `at`, set up with a ball row of the given skin, registered as the run's
    /// balloon.
    BallController* SpawnBalloon(eng::Vec2 at = {0.0f, 0.0f}, const std::string& skin = "Skin01");
    void Frames(int n) { h->Step(n); }

    /// Every RunEvents post since SetUp, as "event" or "event:name" for popups.
    std::vector<std::string> events;

    std::unique_ptr<bgtest::ScreenHarness> h;
    eng::Camera* camera = nullptr;
    GameController* game = nullptr;

private:
    int subscription = -1;
    std::vector<std::unique_ptr<TabulaImpl::Ball>> rows;
};

} // namespace actortest
