/*
 * Builds a run on the game screen for popup tests and gives them short ways to open popups, let
 * time pass and read what was recorded. SetUp loads the tables and the profile before it creates
 * the controller and opens the screen, and the camera, controller and ads objects are marked to
 * outlive screen changes. A RunEvents subscription fills the event list that Named() filters and
 * Choices() turns into text.
 */
#include "tests/game/popups/PopupFixture.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Navigator.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/UserInfo.h"
#include "game/Scripts/UI/ScreenNames.h"

#include <cmath>

namespace popups {

namespace {
// The tables refer to each other by id: each level names stage STG0001, which must be a row of
// Stages.csv, and RE001 is the resource that Coins() reads. A new id used in a test needs its row
// here.
TabulaImpl::SheetTexts Tables() {
    TabulaImpl::SheetTexts t;
    std::string balls = "Id,Icon,Name,Desc,Price,UnlockType,PrefabAddress,SkinName,HasTail\r\n"
                        "BALL001,,Red,,0,Free,Balloon,Skin01,FALSE\r\n";
    for (const char* id : {"BALL005", "BALL009", "BALL010", "BALL015", "BALL020"})
        balls += std::string(id) + ",,Gift,,0,Gift,Balloon,Skin" + std::string(id + 6) + ",FALSE\r\n";
    t["Balls.csv"] = balls;
    t["Protectors.csv"] = "Id,Icon,Name,Desc,Size,MoveSpeed,PrefabAddress,Price,UnlockType\r\n"
                          "PROT001,,Guard,,1.0,30,Protector,0,Free\r\n";
    t["Stages.csv"] = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress\r\nSTG0001,,,,0,EmptyStage\r\n";
    t["Levels.csv"] = "Id,Icon,Name,Desc,Speed,Gift,Stages\r\n"
                      "LVL001,,Level 1,,2,,\"STG0001\"\r\n"
                      "LVL002,,Level 2,,2,,\"STG0001\"\r\n"
                      "LVL003,,Level 3,,2,,\"STG0001\"\r\n";
    t["Resources.csv"] = "Id,Icon,Name,Desc\r\nRE001,,Coin,\r\n";
    return t;
}
} // namespace

void PopupTest::SetUp() {
    bgtest::HarnessOptions options;
    options.render = Render();
    h = std::make_unique<bgtest::ScreenHarness>(options);
    eng::GameObject* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<eng::Camera>();
    // Half the visible width is orthographicSize times aspect, so this shows 5.4 units across at
    // any aspect; at 0.5625 the size is 4.8.
    camera->orthographicSize = 2.7f / camera->aspect();
    camera->backgroundColor = {0.45f, 0.75f, 0.95f, 1.0f};
    cam->MarkSurvivesSceneChanges();
    ASSERT_TRUE(TabulaImpl::DataManager::Instance().LoadSheets(Tables()));
    GameData profile;
    profile.isTutorialCompleted = true;
    UserInfo::Instance().LoadData(profile);
    UserInfo::Instance().ApplySettings();
    // An analytics event lands in both lists: its inner name in `analytics`, the whole event in
    // `events`. The callback captures this, so it must not outlive the fixture.
    subscription = RunEvents::Subscribe([this](const std::string& name, const RunEvents::Fields& fields) {
        if (name == "analytics_event")
            analytics.push_back(fields["name"].get<std::string>());
        events.push_back({name, fields});
    });
    auto prefab = eng::Assets::LoadSync<eng::Prefab>("GameController");
    ASSERT_TRUE(prefab);
    prefab->Instantiate()->MarkSurvivesSceneChanges();
    // Instance() is read after the prefab has been instantiated, as that is what brings the
    // controller into being.
    game = GameController::Instance();
    eng::GameObject* adsObject = eng::GameObject::Create("AdsManager");
    adsObject->MarkSurvivesSceneChanges();
    ads = adsObject->AddComponent<AdsManager>();
    ASSERT_TRUE(h->OpenScreen(ScreenNames::GAME));
    h->Step(1);
}

void PopupTest::TearDown() {
    RunEvents::Unsubscribe(subscription);
    // The time scale is global, and a test that ends paused would hand a stopped clock to the next
    // one.
    eng::Time::SetTimeScale(1.0f);
    h.reset();
}

// False means that the navigator did not come to rest or that another popup or screen is on top,
// for example when the request is still waiting.
bool PopupTest::Open(const std::string& name, std::any data) {
    h->navigator()->OpenPopup(name, std::move(data));
    return Idle() && h->TopScene() == name;
}

void PopupTest::Wait(float seconds) {
    // Counts 65 frames to a second and rounds up, so 0.5 gives 33 frames and a short wait still
    // runs at least one.
    h->Step(static_cast<int>(std::ceil(seconds * 65.0f)));
}

int PopupTest::Coins() const {
    return UserInfo::Instance().GetResource("RE001");
}

std::vector<Event> PopupTest::Named(const std::string& name) const {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.name == name)
            out.push_back(e);
    return out;
}

std::vector<std::string> PopupTest::Choices() const {
    std::vector<std::string> out;
    for (const Event& e : Named("popup_choice"))
        out.push_back(e.fields["popup"].get<std::string>() + ":" + e.fields["choice"].get<std::string>());
    return out;
}

bool PopupTest::Paused() const {
    // Both halves are needed: the controller's flag and the stopped clock could disagree if one
    // were set without the other.
    return game->isPausing && eng::Time::timeScale() == 0.0f;
}

// The ball id must have a row in Tables(). The balloon is set up and placed before the controller
// is pointed at it.
void PopupTest::SpawnBalloon(const std::string& ballId) {
    auto prefab = eng::Assets::LoadSync<eng::Prefab>("Balloon");
    ASSERT_TRUE(prefab);
    eng::GameObject* go = prefab->Instantiate(game->GetGameContainer());
    auto* ball = go->GetComponentInChildren<BallController>(true);
    ASSERT_NE(ball, nullptr);
    ball->Setup(TabulaImpl::DataManager::Instance().GetData<TabulaImpl::Ball>(ballId));
    ball->transform()->SetPosition({0.0f, -1.0f});
    game->balloon = ball;
}

} // namespace popups
