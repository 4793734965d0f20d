#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "tests/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Camera;
class GameObject;
} // namespace eng
class Stage;

namespace gameplay {

/// One event of the run as the event log would print it.
struct Event {
    std::string name;
    RunEvents::Fields fields;
    long long frame = 0;
};

/// A headless game for level-run tests: the real content (balloon, protector, boosters, backdrops) with a
/// few test stage templates on top and an empty start stage (9.6 high, checkpoints at -2.4 and 2.4), small
/// data tables of our own, a camera like the game's (5.4 x 9.6 world units), a fresh profile with the
/// first-run hints done, and the level run's controller made from its prefab. Every RunEvents event and analytics event name is recorded.
///
/// Test tables: LVL001 speed 2 with stage increases 0.5, 0, 1 (three stages); LVL002 speed 10, two stages;
/// LVL003 speed 10, eight stages (the last level). Every stage uses the template "TestStage" (9.6 high,
/// checkpoints at -2.4 and 2.4, no obstacles).
class Gameplay : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Frames of the fixed 1/65 s step.
    void Step(int frames = 1);
    /// Runs until the predicate holds or `maxFrames` have run; returns whether it held.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames = 2000);
    /// LoadGame and run until the balloon, the protector and every requested stage are in place.
    void StartLevel(const std::string& level);

    /// A stage made from a test template at a world position (not part of the course).
    Stage* MakeStage(const std::string& address, eng::Vec2 position);
    /// Instantiates a content prefab at a world position (under `parent` when given).
    eng::GameObject* Spawn(const std::string& address, eng::Vec2 position, eng::Transform* parent = nullptr);

    /// The recorded events of one name, in order.
    std::vector<Event> EventsNamed(const std::string& name) const;
    int Count(const std::string& name) const { return static_cast<int>(EventsNamed(name).size()); }
    /// The popups asked for, in order.
    std::vector<std::string> Popups() const;

    std::filesystem::path content;
    std::unique_ptr<bgtest::ScreenHarness> harness;
    GameController* game = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<Event> events;
    std::vector<std::string> analytics;

private:
    int subscription = 0;
    int visibilityHook = 0;
};

} // namespace gameplay
