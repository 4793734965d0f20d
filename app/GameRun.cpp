/*
 * Sets up a run from the command-line options and ties the helpers to it. Start creates one object
 * that outlives scene changes; its components wait frame by frame until the game is ready, then
 * start the named level or, for autoplay without a level, press the home screen's button through
 * injected touches. It also adds the optional parts: a visibility hook when there is no render
 * device, event printing for headless runs, and the built-in player with its popup answers. The
 * destructor takes down what Start registered, so a run has to be destroyed before its engine.
 */
#include "app/GameRun.h"

#include "engine/assets/AssetSource.h"

#include "app/AutoPlayer.h"
#include "app/PopupAnswerer.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include <cstdio>

namespace {

/// --level: once the first scene's start-up has the tables, opens the game screen and starts the level as
/// the home screen's play button does.
class GameRunDriver : public eng::Component {
public:
    std::string level;
    bool started = false;

    void Update() override {
        // Without a level this component is still present, and the empty string keeps it idle.
        if (started || level.empty() || !GameController::Instance()->dataLoaded)
            return;
        // Set before the lookup, so a missing level is reported once and a found one is started
        // once; later updates stop at the test above.
        started = true;
        if (!TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Level>(level)) {
            eng::Engine::Current()->RequestExit(1, "--level: there is no level '" + level + "' in the level table");
            return;
        }
        SoundController::PlayBGM(Track::BGMGameplay);
        ScreenHome::StartLevel(level);
    }
};

/// --autoplay without --level: taps Play on the home screen, as a player would, each time the home screen is
/// up and idle (the start-up overlay over, no popup, the tables loaded).
class HomePlayPresser : public eng::Component {
public:
    // A press takes two updates: Waiting puts the finger down, Pressed lifts it, and Started holds
    // back further presses while the home screen stays up.
    enum class Phase { Waiting, Pressed, Started };
    Phase phase = Phase::Waiting;
    // Kept from press to release, so the finger goes up where it went down even if the button has
    // moved since.
    eng::Vec2 at{};

    void Update() override {
        eng::Navigator* navigator = eng::Navigator::Instance();
        // With a start frame of 300, frames up to 299 do nothing and frame 300 is the first that
        // may press.
        if (!navigator || eng::Time::frameCount() < AutoPlayStartFrame())
            return;
        const bool home = navigator->CurrentScreen() == ScreenNames::HOME;
        switch (phase) {
        case Phase::Pressed:
            eng::Input::InjectPointerUp(at);
            // An advertisement that came up under the finger took the press: press again once it has gone.
            phase = eng::Input::touchesCaptured() ? Phase::Waiting : Phase::Started;
            return;
        case Phase::Started:
            // Armed again once the run has left the home screen.
            if (!home)
                phase = Phase::Waiting;
            return;
        case Phase::Waiting:
            break;
        }
        // Failing any of these tests leaves the phase at Waiting, so the same checks simply run
        // again at the next update.
        if (!home || !navigator->PopupStack().empty() || Loading::IsShowing() || eng::Input::touchesCaptured() ||
            !GameController::Instance()->dataLoaded || navigator->IsBusy())
            return;
        eng::GameObject* scene = navigator->FindScene(ScreenNames::HOME);
        // The search also returns inactive objects, hence the separate activeInHierarchy test
        // before pressing.
        eng::Transform* button = scene ? FindDescendant(scene->transform(), "btnPlay") : nullptr;
        if (!button || !button->gameObject()->activeInHierarchy())
            return;
        // Layout is resolved before the rectangle is read, so that the centre does not come from
        // stale positions.
        eng::UISystem::Resolve();
        at = eng::UILayout::ScreenRect(button->gameObject()->rectTransform()).Center();
        eng::Input::InjectPointerDown(at);
        phase = Phase::Pressed;
    }

    // Depth first: a child is tested before its own children, and its subtree before its next
    // sibling, so the first match in that order wins. `t` itself is not tested.
    static eng::Transform* FindDescendant(eng::Transform* t, const std::string& name) {
        for (int i = 0; i < t->childCount(); ++i) {
            eng::Transform* child = t->GetChild(i);
            if (child->gameObject()->name == name)
                return child;
            if (eng::Transform* found = FindDescendant(child, name))
                return found;
        }
        return nullptr;
    }
};

} // namespace

// Nothing is registered here, so a run that is never started has zero ids and its destructor
// removes nothing.
GameRun::GameRun(const AppOptions& opts) : options(opts), level(opts.levelId) {}

// The event callback captures `this`, so the subscription must end with the object. The answerer
// removes its own hook from the engine when reset.
GameRun::~GameRun() {
    popupAnswerer.reset();
    autoPlayer.reset();
    if (eventSubscription)
        RunEvents::Unsubscribe(eventSubscription);
    if (engine && visibilityHook)
        engine->RemoveHook(visibilityHook);
}

void GameRun::Start(eng::Engine& e) {
    engine = &e;

    // Headless runs that draw nothing still need to know what a camera would see: obstacles on screen keep
    // their stage, and the bomb clears only what is visible.
    if (!eng::RenderModuleDevice())
        visibilityHook = e.AddHook(
            eng::FramePhase::Visibility, [] { eng::RenderSystem::UpdateVisibility(); }, "game.visibility");

    // The object has to survive scene changes because the home presser rearms whenever the run
    // leaves the home screen and must still be there on the return.
    eng::GameObject* driverObject = eng::GameObject::Create("GameRun");
    driverObject->MarkSurvivesSceneChanges();
    auto* runDriver = driverObject->AddComponent<GameRunDriver>();
    runDriver->level = level;
    driver = runDriver;
    if (options.autoplay && level.empty())
        driverObject->AddComponent<HomePlayPresser>();


    if (options.headless)
        eventSubscription =
            RunEvents::Subscribe([this](const std::string& event, const RunEvents::Fields& fields) {
                PrintEvent(event, fields);
            });

    if (options.autoplay) {
        AutoPlayer::Profile profile;
        profile.reactionMs = options.autoplayReactionMs;
        profile.fingerSpeed = options.autoplaySpeed;
        // Any other string leaves Passive::None, the player that really plays.
        if (options.autoplayPassive == "still")
            profile.passive = AutoPlayer::Profile::Passive::Still;
        else if (options.autoplayPassive == "park")
            profile.passive = AutoPlayer::Profile::Passive::Park;
        // Without --seed both helpers get 0 and keep the same habits from run to run, although
        // main then seeds the game's own randomness from the clock.
        autoPlayer = std::make_unique<AutoPlayer>(e, options.seed.value_or(0), profile);
        popupAnswerer = std::make_unique<PopupAnswerer>(e, options.seed.value_or(0), options.answers);
    }
}

// The JSON type keeps insertion order, so frame and event lead the line:
// {"frame":120,"event":"popup_opened","name":"X"}. An event field that is itself called frame or
// event would replace that value.
void GameRun::PrintEvent(const std::string& event, const nlohmann::ordered_json& fields) {
    RunEvents::Fields line = RunEvents::Fields::object();
    line["frame"] = eng::Time::frameCount();
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    std::fputs(text.c_str(), stdout);
    // Flushed per line, so a program reading the pipe sees an event at once and printed lines
    // survive a crash.
    std::fflush(stdout);
}

