/*
 * Builds the world that the front screen tests run in: a screen harness, a camera, generated
 * tables, a profile with the tutorial done, the game controller and an ads manager. A test calls
 * Make first and OpenHome next, and then uses Home, Events and Coins to look at the result. Run
 * events are collected from the moment Make subscribes until TearDown. The table data and the
 * profile are shared instances, so Make loads them anew each time.
 */
#include "tests/game/front/FrontFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Navigator.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/Global/GlobalFunction.h"
#include "game/Scripts/UI/Loading.h"
#include "game/Scripts/UI/ScreenNames.h"
#include "game/Scripts/UI/_Screens/ScreenHome.h"

#include <cstdio>

namespace front {

namespace {
// Generates as many levels as the caller asks for. They share one stage, whose prefab is the empty
// one, and levels 5 and 12 carry the gift BALL004 when the count reaches them.
TabulaImpl::SheetTexts Tables(int levels) {
    TabulaImpl::SheetTexts t;
    t["Balls.csv"] = "Id,Icon,Name,Desc,Price,UnlockType,PrefabAddress,SkinName,HasTail\r\n"
                     "BALL001,BalloonIcons[Skin01],Red,,0,Free,Balloon,Skin01,FALSE\r\n"
                     "BALL002,BalloonIcons[Skin02],Sky,,200,Coin,Balloon,Skin02,FALSE\r\n"
                     "BALL003,BalloonIcons[Skin03],Lime,,0,Ads,Balloon,Skin03,FALSE\r\n"
                     "BALL004,BalloonIcons[Skin04],Gift,,0,Gift,Balloon,Skin04,FALSE\r\n"
                     "BALL005,BalloonIcons[Skin05],Kite,,500,Coin,Balloon,Skin05,TRUE\r\n";
    t["Protectors.csv"] = "Id,Icon,Name,Desc,Size,MoveSpeed,PrefabAddress,Price,UnlockType\r\n"
                          "PROT001,,Guard,,1.0,30,Protector,0,Free\r\n";
    t["Stages.csv"] = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress\r\nSTG0001,,,,0,EmptyStage\r\n";
    std::string rows = "Id,Icon,Name,Desc,Speed,Gift,Stages\r\n";
    for (int i = 1; i <= levels; ++i) {
        char id[16];
        // Pads the number to three digits, so 7 becomes LVL007.
        std::snprintf(id, sizeof id, "LVL%03d", i);
        rows += std::string(id) + ",,Level " + std::to_string(i) + ",,1," + (i == 5 || i == 12 ? "BALL004" : "") +
                ",\"STG0001\"\r\n";
    }
    t["Levels.csv"] = rows;
    t["Resources.csv"] = "Id,Icon,Name,Desc\r\nRE001,,Coin,\r\n";
    return t;
}
} // namespace

void FrontTest::Make(int levels, bool render) {
    // Clearing up first lets a test call Make again with other settings without leaving a second
    // subscription or harness behind.
    TearDown();
    events.clear();
    bgtest::HarnessOptions options;
    options.render = render;
    h = std::make_unique<bgtest::ScreenHarness>(options);
    eng::GameObject* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<eng::Camera>();
    // Size times aspect comes out as 2.7 for any window shape: an aspect of 0.5 gives a size of
    // 5.4.
    camera->orthographicSize = 2.7f / camera->aspect();
    camera->backgroundColor = {0.56f, 0.82f, 1.0f, 1.0f};
    // Opening a screen may change the scene, so the camera, the controller and the ads object are
    // marked to stay.
    cam->MarkSurvivesSceneChanges();
    // A failed assertion here returns from Make and not from the test that called it, so the
    // members set further down stay as they were.
    ASSERT_TRUE(TabulaImpl::DataManager::Instance().LoadSheets(Tables(levels)));
    GameData profile;
    profile.isTutorialCompleted = true;
    UserInfo::Instance().LoadData(profile);
    UserInfo::Instance().ApplySettings();
    // The callback holds a pointer to this fixture, so TearDown has to unsubscribe before the
    // fixture is destroyed.
    subscription = RunEvents::Subscribe(
        [this](const std::string& name, const RunEvents::Fields& fields) { events.push_back({name, fields}); });
    auto prefab = eng::Assets::LoadSync<eng::Prefab>("GameController");
    ASSERT_TRUE(prefab);
    prefab->Instantiate()->MarkSurvivesSceneChanges();
    game = GameController::Instance();
    // The profile was loaded by hand above, so the controller is told directly that its data is
    // there.
    game->dataLoaded = true;
    eng::GameObject* adsObject = eng::GameObject::Create("AdsManager");
    adsObject->MarkSurvivesSceneChanges();
    ads = adsObject->AddComponent<AdsManager>();
    GlobalFunction::Instance()->loadingPrefab = eng::Assets::LoadSync<eng::Prefab>("Loading");
}

// Runs both from Make and at the end of a test, possibly with nothing built yet. Zeroing the
// subscription and resetting an empty pointer make a repeated call harmless.
void FrontTest::TearDown() {
    if (subscription)
        RunEvents::Unsubscribe(subscription);
    subscription = 0;
    // The time scale is global, so a test that paused or sped up the game would otherwise affect
    // the next one.
    eng::Time::SetTimeScale(1.0f);
    h.reset();
}

// Returns false when the screen cannot be opened or does not settle. The loading overlay is ended
// by hand unless the test wants to watch it.
bool FrontTest::OpenHome(bool keepOverlay) {
    if (!h->OpenScreen(ScreenNames::HOME))
        return false;
    if (!keepOverlay)
        if (Loading* overlay = GlobalFunction::Instance()->loading.Get())
            overlay->OnLoadingEnd();
    h->Step(3);
    return h->RunUntilIdle();
}

ScreenHome* FrontTest::Home() const {
    // Gives null when the controller found under that name is not a ScreenHome, so tests should
    // check it before use.
    return dynamic_cast<ScreenHome*>(h->navigator()->FindController(ScreenNames::HOME));
}

std::vector<std::string> FrontTest::Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const Event& e : events)
        if (e.name == name)
            out.push_back(e.fields.is_null() ? std::string() : e.fields.dump());
    return out;
}

int FrontTest::Coins() const {
    // Asking for an id the profile does not have yet stores it with 0 and posts it, so this first
    // read is not without effect.
    return UserInfo::Instance().GetResource("RE001");
}

} // namespace front
