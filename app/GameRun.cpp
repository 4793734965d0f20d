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
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/PluginPackages/TabulaImpl/Level.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/Constant.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

#include <cstdio>

namespace {

/// Orthographic size x aspect of the game's camera: it always shows 5.4 world units across.
constexpr float kCameraHalfWidth = 2.7f;

/// Waits for the data tables, then opens the game screen and starts the run, as the home screen's play
/// button does.
class GameRunDriver : public eng::Component {
public:
    std::string level;
    bool started = false;

    void Update() override {
        if (started || !GameController::Instance()->dataLoaded)
            return;
        started = true;
        if (!level.empty() && !TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Level>(level)) {
            eng::Engine::Current()->RequestExit(1, "--level: there is no level '" + level + "' in the level table");
            return;
        }
        if (level.empty()) {
            const std::string& highest = UserInfo::Instance().GetHighestLevel();
            level = highest.empty() ? std::string(Constant::Default::LEVEL) : highest;
        }
        SoundController::PlayBGM(Track::BGMGameplay);
        if (eng::Navigator* navigator = eng::Navigator::Instance())
            navigator->OpenScreen(ScreenNames::GAME);
        GameController::Instance()->LoadGame(level);
    }
};

void EnsureCamera() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<eng::Camera>();
        go->MarkSurvivesSceneChanges();
    }
    const float aspect = cam->aspect() > 0.0f ? cam->aspect() : 540.0f / 960.0f;
    cam->orthographicSize = kCameraHalfWidth / aspect;
}

} // namespace

GameRun::GameRun(const AppOptions& opts) : options(opts), level(opts.levelId) {}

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

    // What the start-up scene will do once it exists.
    eng::Time::SetTargetFrameRate(kFrameRate);
    EnsureCamera();
    eng::Input::SetMultiTouchEnabled(false);
    if (!DataPersistenceManager::Instance()->Initialize())
        return; // the run ends: the settings said why
    UserInfo::Instance().ApplySettings();
    if (!eng::Navigator::Instance()) {
        eng::GameObject* go = eng::GameObject::Create("SceneManager");
        go->AddComponent<eng::Navigator>();
    }
    if (auto prefab = eng::Assets::LoadSync<eng::Prefab>("GameController"))
        if (eng::GameObject* go = prefab->Instantiate())
            go->MarkSurvivesSceneChanges();
    GameController::Instance();
    TabulaImpl::DataManager::Instance().InitData(
        [] { GameController::Instance()->dataLoaded = true; },
        [&e](const std::string& why) { e.RequestExit(1, "The data tables could not be loaded: " + why); });

    eng::GameObject* driverObject = eng::GameObject::Create("GameRun");
    driverObject->MarkSurvivesSceneChanges();
    auto* runDriver = driverObject->AddComponent<GameRunDriver>();
    runDriver->level = level;
    driver = runDriver;

    if (!AdsManager::Instance()) {
        eng::GameObject* ads = eng::GameObject::Create("AdsManager");
        ads->MarkSurvivesSceneChanges();
        ads->AddComponent<AdsManager>();
    }

    if (options.headless)
        eventSubscription =
            RunEvents::Subscribe([this](const std::string& event, const RunEvents::Fields& fields) {
                PrintEvent(event, fields);
            });

    if (options.autoplay) {
        AutoPlayer::Profile profile;
        profile.reactionMs = options.autoplayReactionMs;
        profile.fingerSpeed = options.autoplaySpeed;
        if (options.autoplayPassive == "still")
            profile.passive = AutoPlayer::Profile::Passive::Still;
        else if (options.autoplayPassive == "park")
            profile.passive = AutoPlayer::Profile::Passive::Park;
        autoPlayer = std::make_unique<AutoPlayer>(e, options.seed.value_or(0), profile);
        popupAnswerer = std::make_unique<PopupAnswerer>(e, options.seed.value_or(0), options.answers);
    }
}

void GameRun::PrintEvent(const std::string& event, const nlohmann::ordered_json& fields) {
    RunEvents::Fields line = RunEvents::Fields::object();
    line["frame"] = eng::Time::frameCount();
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

