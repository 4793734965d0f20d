/*
 * Exercises object and component lookup on live trees, then the loading of scenes from JSON text.
 * The lookup tests build their objects in code, while the Scenes fixture installs a loader that
 * turns a name into an entry of an in-memory map, so World::LoadScene ends in LoadSceneFromJson.
 * Lifecycle order is read from a shared trace of Probe events, which a test clears just before the
 * step it wants to observe.
 */
#include "CoreFixture.h"

#include "engine/core/PrefabLoader.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneAsset.h"
#include "engine/core/World.h"

using namespace eng;
using coretest::Joined;
using coretest::Marker;
using coretest::Probe;
using coretest::Trace;

namespace {

using Lookups = coretest::CoreTest;

// Root (Marker 1) > Hidden (inactive) > Deep (Probe "deep"); Root > Shown (Probe "shown", Marker 2).
GameObject* LookupTree() {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Marker>()->value = 1;
    // Hidden must stay the first child: a depth-first search that includes inactive objects then
    // meets Deep's Probe before Shown's, which is how the tests tell the two modes apart.
    GameObject* hidden = GameObject::Create("Hidden", root->transform());
    GameObject* deep = GameObject::Create("Deep", hidden->transform());
    deep->AddComponent<Probe>()->label = "deep";
    hidden->SetActive(false);
    GameObject* shown = GameObject::Create("Shown", root->transform());
    shown->AddComponent<Probe>()->label = "shown";
    shown->AddComponent<Marker>()->value = 2;
    return root;
}

TEST_F(Lookups, ChildrenParentsAndSameObject) {
    GameObject* root = LookupTree();
    // Transform::Find takes a path below the object, without its own name, and passes through the
    // inactive Hidden; World::Find further down does not.
    GameObject* deep = root->transform()->Find("Hidden/Deep")->gameObject();
    EXPECT_EQ(root->GetComponentInChildren<Probe>()->label, "shown") << "inactive children are skipped";
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true)->label, "deep") << "depth first, inactive included";
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u) << "the object itself counts";
    EXPECT_EQ(deep->GetComponentInChildren<Probe>(), nullptr)
        << "an inactive object finds nothing by default";
    // The upward search starts from an inactive object and still succeeds: Hidden has no Marker,
    // so it goes on to Root's, with value 1.
    EXPECT_EQ(deep->GetComponentInParent<Marker>()->value, 1);
    EXPECT_EQ(deep->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(deep->GetComponent<Probe>()->GetComponent<Probe>()->label, "deep");
    EXPECT_EQ(World::Get().Find("Root/Shown"), root->transform()->GetChild(1)->gameObject());
    EXPECT_EQ(World::Get().Find("Root/Hidden/Deep"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(World::Get().Find("Shown"), root->transform()->GetChild(1)->gameObject())
        << "a plain name, anywhere";
    EXPECT_EQ(World::Get().Find("Deep"), nullptr);
}

TEST_F(Lookups, FirstActiveInstanceInTheLoadedScenes) {
    // Created before the tree so that it comes first when inactive objects count: the default
    // search skips 7 and yields Root's 1, the inclusive one yields 7.
    GameObject* inactive = GameObject::Create("Inactive");
    inactive->AddComponent<Marker>()->value = 7;
    inactive->SetActive(false);
    LookupTree();
    EXPECT_EQ(World::Get().FindObjectOfType<Marker>()->value, 1);
    EXPECT_EQ(World::Get().FindObjectOfType<Marker>(true)->value, 7);
    EXPECT_EQ(World::Get().FindObjectsOfType<Marker>().size(), 2u);
}

// A scene loader over in-memory scene files.
class Scenes : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        World::Get().SetSceneLoader([this](Scene& into, const std::string& name) {
            // The map is read at load time through the captured fixture. An unknown name returns
            // false before anything is added to the scene, and the name plus ".json" serves as the
            // file name.
            auto it = files.find(name);
            return it != files.end() && LoadSceneFromJson(into, Json::parse(it->second), name + ".json");
        });
    }
    std::map<std::string, std::string> files = {
        {"Home",
         R"({"roots": [{"name": "Canvas", "components": [{"type": "Probe", "label": "home", "target": "Canvas/Play"}],
                      "children": [{"name": "Play"}]},
                     {"name": "Keeper", "components": [{"type": "Probe", "label": "keeper", "target": "Canvas"}]}]})"},
        {"Popup",
         R"({"roots": [{"name": "PopupRoot", "components": [{"type": "Probe", "label": "popup"}]}]})"},
    };
};

TEST_F(Scenes, LoadedAdditivelyThenTheEmptySceneKeepsOnlySurvivors) {
    World& world = World::Get();
    Scene* home = world.LoadScene("Home");
    ASSERT_NE(home, nullptr);
    // Each object gets Awake and OnEnable together before the next root has its turn, in the order
    // of the file.
    EXPECT_EQ(Joined(), "home:Awake home:OnEnable keeper:Awake keeper:OnEnable");
    Probe* homeProbe = world.Find("Canvas")->GetComponent<Probe>();
    EXPECT_EQ(homeProbe->target.Get(), world.Find("Canvas/Play")) << "references in a scene start at a root";
    Probe* keeper = world.Find("Keeper")->GetComponent<Probe>();
    EXPECT_EQ(keeper->target.Get(), world.Find("Canvas")) << "and may cross roots";

    Scene* popup = world.LoadScene("Popup", true);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(world.FindScene("Home"), nullptr) << "additive loads keep what is loaded";
    EXPECT_EQ(world.Find("PopupRoot")->scene(), popup);

    // The mark has to be set before the next non-additive load, because that load destroys Home's
    // other objects; the keeper pointer stays usable afterwards for this reason alone.
    keeper->gameObject()->MarkSurvivesSceneChanges();
    EXPECT_TRUE(keeper->gameObject()->survivesSceneChanges());
    Trace().clear();
    world.LoadScene("");
    EXPECT_EQ(world.Find("Canvas"), nullptr);
    EXPECT_EQ(world.Find("PopupRoot"), nullptr);
    EXPECT_EQ(world.Find("Keeper"), keeper->gameObject());
    // Home is gone as a scene even though one of its objects lives on.
    EXPECT_EQ(world.FindScene("Home"), nullptr);
    // The keeper logs nothing, so surviving involves no disable and enable cycle.
    EXPECT_EQ(Joined(), "home:OnDisable home:OnDestroy popup:OnDisable popup:OnDestroy");
    // The handle outlives Canvas, so code on a surviving object has to test such a reference
    // before using it.
    EXPECT_FALSE(keeper->target) << "the survivor's reference into the unloaded scene reads null";
}

TEST_F(Scenes, AMissingSceneFailsWithOneLine) {
    LogCapture log;
    EXPECT_EQ(World::Get().LoadScene("Nowhere", true), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_EQ(World::Get().FindScene("Nowhere"), nullptr);
}

TEST_F(Scenes, SceneAssetChecksOnceAndLoadsQuietly) {
    LogCapture log;
    std::string error;
    auto asset =
        SceneAsset::FromText(R"({"roots": [{"name": "A", "components": [{"type": "Probe", "count": "x"}]}],
                                          "extra": 1})",
                             "scenes/S.json", error);
    // Faulty content does not fail the load: the asset exists, and its two problems are the text
    // given for the number "count" and the stray top-level key.
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->ProblemCount(), 2);
    EXPECT_TRUE(log.Contains("scenes/S.json: A > Probe.count: expected a number"));
    EXPECT_TRUE(log.Contains("scenes/S.json: extra: unknown key"));
    log.Clear();
    Scene* s = World::Get().CreateScene("S");
    asset->LoadInto(*s);
    // LoadInto adds to what the scene holds, so the second call gives a second root "A" instead of
    // replacing the first.
    asset->LoadInto(*s);
    EXPECT_EQ(s->Roots().size(), 2u);
    EXPECT_EQ(s->Roots()[0]->GetComponent<Probe>()->count, 3) << "the bad field keeps its default";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "problems are reported once, when the file loads";
}

} // namespace
