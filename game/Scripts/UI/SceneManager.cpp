#include "game/Scripts/UI/SceneManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/DataPersistence/DataPersistenceManager.h"
#include "game/Scripts/Game/GameController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/Loading.h"
#include "game/_Orrin3rd/Ads/AdsManager.h"

namespace {

/// Seconds of the overlay shown when the game comes back from a long pause.
constexpr float kResumeLoadingSeconds = 4.5f;

eng::Camera* MainCamera() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<eng::Camera>();
    }
    cam->gameObject()->MarkSurvivesSceneChanges();
    return cam;
}

} // namespace

void SceneManager::OnDataLoaded() {
    GameController::Instance()->dataLoaded = true;
}

void SceneManager::OnDataFailed(const std::string& why) {
    // Without its tables the game has nothing to play: the run ends and says why.
    if (eng::Engine* engine = eng::Engine::Current())
        engine->RequestExit(1, "The data tables could not be loaded: " + why);
}

void SceneManager::OnFirstSceneLoad() {
    if (firstScreenOverride)
        firstScreen = *firstScreenOverride;
    eng::Navigator::OnFirstSceneLoad();

    eng::Time::SetTargetFrameRate(kTargetFrameRate);
    eng::Camera* cam = MainCamera();
    const float aspect = cam->aspect() > 0.0f ? cam->aspect() : 540.0f / 960.0f;
    cam->orthographicSize = OrthographicSizeFor(aspect);

    // The objects of the first scene that live for the whole run (each marks itself as it is resolved).
    GlobalFunction::Instance();
    GameController::Instance();
    // The offline cover, over every screen for the whole run.
    if (auto cover = eng::Assets::LoadSync<eng::Prefab>("PanelNoInternet"))
        if (eng::GameObject* made = cover->Instantiate())
            made->MarkSurvivesSceneChanges();
    if (AdsManager* ads = AdsManager::Instance()) {
        ads->gameObject()->MarkSurvivesSceneChanges();
        // Back from a long pause: the overlay over whatever is on top, offering the app-open advertisement.
        ads->onResumeOfferLoading = [] {
            GlobalFunction::Instance()->ShowLoadingWithAOA(kResumeLoadingSeconds, false,
                                                           GlobalFunction::TopSceneCanvas());
        };
    }

    TabulaImpl::DataManager::Instance().InitData(&SceneManager::OnDataLoaded, &SceneManager::OnDataFailed);
    // Unreadable settings: the persistence manager has asked the engine to end the run and said why.
    if (DataPersistenceManager::Instance()->Initialize())
        UserInfo::Instance().ApplySettings();
    eng::Platform::haptics().Init();
    eng::Input::SetMultiTouchEnabled(false);
}

namespace {
const bool registered = eng::RegisterComponent<SceneManager>("SceneManager").Base("Navigator").Done();
} // namespace
