/*
 * Boots a headless engine for each actor test, adds the main camera and records run events as
 * plain strings that tests can count. Spawning loads a prefab by address and instantiates it; the
 * balloon helper also sets up the ball from a row and hands it to the controller. SetUp must run
 * first, because the helpers use the engine and the controller pointer it fetches.
 */
#include "tests/game/actors/ActorFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/render/Camera.h"
#include "game/PluginPackages/TabulaImpl/Ball.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"

namespace actortest {

void ActorTest::SetUp() {
    bgtest::HarnessOptions options;
    options.navigator = false;
    h = std::make_unique<bgtest::ScreenHarness>(options);
    eng::GameObject* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<eng::Camera>();
    camera->orthographicSize = 4.8f;
    game = GameController::Instance();
    subscription = RunEvents::Subscribe([this](const std::string& event, const RunEvents::Fields& fields) {
        if (fields.is_object() && fields.contains("name"))
            events.push_back(event + ":" + fields["name"].get<std::string>());
        else
            events.push_back(event);
    });
    // The controller loads its material and booster templates on a later frame.
    Frames(2);
}

void ActorTest::TearDown() {
    // The handler captures this fixture, so it is removed before the harness goes down.
    RunEvents::Unsubscribe(subscription);
    h.reset();
}

eng::GameObject* ActorTest::Spawn(const std::string& address, eng::Vec2 at, eng::Transform* parent) {
    auto prefab = eng::Assets::LoadSync<eng::Prefab>(address);
    if (!prefab) {
        ADD_FAILURE() << address << " does not load as a prefab";
        return nullptr;
    }
    return prefab->Instantiate(at, 0.0f, parent);
}

BallController* ActorTest::SpawnBalloon(eng::Vec2 at, const std::string& skin) {
    eng::GameObject* go = Spawn("Balloon", at);
    if (!go)
        return nullptr;
    auto* ball = go->GetComponent<BallController>();
    // The fixture owns the row and passes on a raw pointer; holding each row by unique_ptr keeps
    // its address fixed when the vector grows.
    rows.push_back(std::make_unique<TabulaImpl::Ball>());
    rows.back()->SkinName = skin;
    ball->Setup(rows.back().get());
    game->balloon = ball;
    return ball;
}

} // namespace actortest
