/*
 * Builds the world a level-run test plays in and takes it down again. The real content is copied
 * to a folder of its own and generated stage templates are written over it; a headless engine then
 * starts on that folder, so the copy must be finished before the harness is made. Tables, profile
 * and the event recorder are in place before the analytics object and the run's controller, so
 * what those report from their first frame is recorded. The query helpers filter that one recorded
 * list. Teardown runs roughly in reverse, and the folder goes last, once the engine reading it is
 * gone.
 */
#include "tests/game/gameplay/GameplayFixture.h"

#include "game/_Orrin3rd/Firebase/AnalyticsManager.h"

#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/PluginPackages/TabulaImpl/DataManager.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/BallController.h"
#include "game/Scripts/Game/ProtectorController.h"
#include "game/Scripts/Game/Stage.h"
#include "game/Scripts/Game/UserInfo.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace gameplay {

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since an ofstream does not create them. An existing file is
// replaced, which is how the start stage of the copied content is overridden.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// A stage template: a backdrop of the given height, two checkpoints at a quarter height below and above
/// the centre, and extra children (JSON objects, comma-separated) with the Stage fields they need.
std::string StageTemplate(const std::string& name, float height, const std::string& stageFields,
                          const std::string& children) {
    const std::string h = std::to_string(height);
    // Both inserts are pasted in straight after a finished JSON value, so a non-empty one must
    // begin with its own comma; an empty string is fine. The height is written twice and has to
    // match in the transform and in the Background component.
    return R"({"name": ")" + name + R"(",
      "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0},
        {"type": "Stage", "background": "Background", "rb2D": ".")" +
           stageFields + R"(}
      ],
      "children": [
        {"prefab": "StageBackdrop", "name": "Background", "transform": {"scale": [6, )" +
           h + R"(]},
         "components": [{"type": "Background", "scale": [6, )" +
           h + R"(]}]})" + children + R"(
      ]})";
}

// For 9.6 this gives 2.400000, used as -2.4 and 2.4. The minus sign is plain text before the
// number, so the height must be positive. The child names have to match those in the template's
// "checkPoints" list.
std::string CheckPoints(float height) {
    const std::string q = std::to_string(height / 4.0f);
    return R"(,
        {"name": "CheckPoint1", "transform": {"position": [0, -)" +
           q + R"(]}, "components": [{"type": "CheckPoint"}]},
        {"name": "CheckPoint2", "transform": {"position": [0, )" +
           q + R"(]}, "components": [{"type": "CheckPoint"}]})";
}

/// A copy of the real content folder with the test templates added (the asset loader reads nothing from
/// outside its content folder, so links would not do).
fs::path MakeContent() {
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for the fixtures within one process.
    static std::atomic<int> counter{0};
    const fs::path real = eng::Assets::ResolveContentDir();
    const fs::path root = fs::temp_directory_path() /
                          ("bg-gameplay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would make the copy throw, because the
    // recursive copy does not overwrite files that exist.
    fs::remove_all(root);
    fs::copy(real, root, fs::copy_options::recursive);

    const std::string checkpoints = R"(, "checkPoints": ["CheckPoint1", "CheckPoint2"])";
    Write(root / "gameplay-test" / "TestStage.json",
          StageTemplate("TestStage", 9.6f, checkpoints, CheckPoints(9.6f)));
    Write(root / "gameplay-test" / "TestStageTall.json",
          StageTemplate("TestStageTall", 12.0f, checkpoints, CheckPoints(12.0f)));
    Write(root / "gameplay-test" / "TestStageOneCheckPoint.json",
          StageTemplate("TestStageOneCheckPoint", 9.6f, R"(, "checkPoints": ["CheckPoint1"])",
                        R"(, {"name": "CheckPoint1", "components": [{"type": "CheckPoint"}]})"));
    Write(root / "gameplay-test" / "TestStageNoCheckPoints.json",
          StageTemplate("TestStageNoCheckPoints", 9.6f, "", ""));
    // "boosterPos" refers to a child by name, so the BoosterSlot object must be among the children
    // passed in.
    Write(
        root / "gameplay-test" / "TestStageWithBooster.json",
        StageTemplate("TestStageWithBooster", 9.6f,
                      checkpoints + R"(, "isHasBooster": true, "boosterPos": "BoosterSlot", "booster": 1)",
                      CheckPoints(9.6f) + R"(, {"name": "BoosterSlot", "transform": {"position": [1, 0]}})"));
    // Loads as a prefab but has no Stage component, which the test of bad templates relies on.
    Write(root / "gameplay-test" / "NotAStage.json", R"({"name": "NotAStage"})");
    // The game's start stage brings obstacles of its own; the tests' runs start on an empty one.
    Write(root / "prefabs" / "game" / "stages" / "StartStage0001.json",
          StageTemplate("StartStage0001", 9.6f, checkpoints, CheckPoints(9.6f)));
    // Maps the addresses the tests use to files relative to the content root. A new test template
    // needs an entry here as well as its file.
    Write(root / "catalogue" / "zz-gameplay-test.json", R"({
        "TestStage": {"kind": "prefab", "file": "gameplay-test/TestStage.json"},
        "TestStageTall": {"kind": "prefab", "file": "gameplay-test/TestStageTall.json"},
        "TestStageOneCheckPoint": {"kind": "prefab", "file": "gameplay-test/TestStageOneCheckPoint.json"},
        "TestStageNoCheckPoints": {"kind": "prefab", "file": "gameplay-test/TestStageNoCheckPoints.json"},
        "TestStageWithBooster": {"kind": "prefab", "file": "gameplay-test/TestStageWithBooster.json"},
        "NotAStage": {"kind": "prefab", "file": "gameplay-test/NotAStage.json"}
    })");
    return root;
}

TabulaImpl::SheetTexts Tables() {
    TabulaImpl::SheetTexts t;
    t["Balls.csv"] = "Id,Icon,Name,Desc,Price,UnlockType,PrefabAddress,SkinName,HasTail\r\n"
                     "BALL001,,Red,,0,Free,Balloon,Skin01,FALSE\r\n";
    t["Protectors.csv"] = "Id,Icon,Name,Desc,Size,MoveSpeed,PrefabAddress,Price,UnlockType\r\n"
                          "PROT001,,Guard,,1.0,30,Protector,0,Free\r\n";
    t["Stages.csv"] = "Id,Icon,Name,Desc,SpeedIncrease,PrefabAddress\r\n"
                      "STG0001,,,,0.5,TestStage\r\n"
                      "STG0002,,,,0,TestStage\r\n"
                      "STG0003,,,,1,TestStage\r\n";
    // The stage lists are quoted because their commas separate stage ids, not columns. One id may
    // repeat: the eight STG0002 entries of LVL003 make eight stages, nine with the start stage in
    // front.
    t["Levels.csv"] =
        "Id,Icon,Name,Desc,Speed,Gift,Stages\r\n"
        "LVL001,,Level 1,,2,,\"STG0001,STG0002,STG0003\"\r\n"
        "LVL002,,Level 2,,10,,\"STG0002,STG0002\"\r\n"
        "LVL003,,Level 3,,10,,\"STG0002,STG0002,STG0002,STG0002,STG0002,STG0002,STG0002,STG0002\"\r\n";
    t["Resources.csv"] = "Id,Icon,Name,Desc\r\nRE001,,Coin,\r\n";
    return t;
}

} // namespace

void Gameplay::SetUp() {
    content = MakeContent();
    bgtest::HarnessOptions options;
    options.contentDir = content;
    options.render = false;
    harness = std::make_unique<bgtest::ScreenHarness>(options);
    // The game needs to know what the camera sees even when nothing is drawn.
    visibilityHook = harness->engine().AddHook(
        eng::FramePhase::Visibility, [] { eng::RenderSystem::UpdateVisibility(); }, "test.visibility");

    eng::GameObject* cam = eng::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<eng::Camera>();
    // The orthographic size is half the view's height. Half the width is 2.7, so dividing by width
    // over height gives it: 2.7 / 0.5625 = 4.8 for a 9:16 screen.
    camera->orthographicSize = 2.7f / camera->aspect();
    cam->MarkSurvivesSceneChanges();

    // A fatal failure in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(TabulaImpl::DataManager::Instance().LoadSheets(Tables()));
    GameData profile;
    profile.isTutorialCompleted = true;
    UserInfo::Instance().LoadData(profile);

    // An analytics event goes into both lists: its name into `analytics`, the whole event into
    // `events`. The callback holds `this`, so it must be unsubscribed before the fixture dies.
    subscription = RunEvents::Subscribe([this](const std::string& name, const RunEvents::Fields& fields) {
        if (name == "analytics_event")
            analytics.push_back(fields["name"].get<std::string>());
        events.push_back({name, fields, eng::Time::frameCount()});
    });
    // The analytics front, as the service object carries it in the game.
    eng::GameObject::Create("Services")->AddComponent<AnalyticsManager>();

    auto prefab = eng::Assets::LoadSync<eng::Prefab>("GameController");
    ASSERT_TRUE(prefab);
    prefab->Instantiate()->MarkSurvivesSceneChanges();
    game = GameController::Instance();
    // The fixture loaded the tables and the profile itself, so it sets the flag by hand.
    game->dataLoaded = true;
    // The booster templates arrive a frame after the controller is made.
    Step(2);
}

void Gameplay::TearDown() {
    RunEvents::Unsubscribe(subscription);
    UserInfo::onHighestLevelRaised = nullptr;
    // The time scale is global, and a test may end while the run is still paused.
    eng::Time::SetTimeScale(1.0f);
    // The harness is null if SetUp failed before making it. The hook belongs to the engine, so it
    // is removed while the engine still exists.
    if (harness)
        harness->engine().RemoveHook(visibilityHook);
    harness.reset();
    // With an error code a failed cleanup does not throw, so it cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(content, ignored);
}

void Gameplay::Step(int frames) {
    harness->Step(frames);
}

bool Gameplay::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
    return harness->RunUntil(predicate, maxFrames);
}

// Returns once the course is complete, or fails after 60 frames. The assertion leaves just this
// helper; the calling test goes on.
void Gameplay::StartLevel(const std::string& level) {
    game->LoadGame(level);
    ASSERT_TRUE(
        RunUntil([this] { return game->balloon && game->protector && game->PendingStageCount() == 0; }, 60));
}

// Null means either that the template could not be loaded or that it has no Stage component. The
// stage is not added to the controller's list.
Stage* Gameplay::MakeStage(const std::string& address, eng::Vec2 position) {
    eng::GameObject* go = Spawn(address, position);
    return go ? go->GetComponent<Stage>() : nullptr;
}

eng::GameObject* Gameplay::Spawn(const std::string& address, eng::Vec2 position, eng::Transform* parent) {
    auto prefab = eng::Assets::LoadSync<eng::Prefab>(address);
    if (!prefab)
        return nullptr;
    return prefab->Instantiate(position, 0.0f, parent);
}

// Returns copies, so a result stays valid after a test clears `events`.
std::vector<Event> Gameplay::EventsNamed(const std::string& name) const {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.name == name)
            out.push_back(e);
    return out;
}

std::vector<std::string> Gameplay::Popups() const {
    std::vector<std::string> out;
    for (const Event& e : EventsNamed("popup_requested"))
        out.push_back(e.fields["name"].get<std::string>());
    return out;
}

} // namespace gameplay
