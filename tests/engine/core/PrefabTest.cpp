/*
 * Follows prefab JSON from text to live objects. Prefab::FromText parses and checks the text, logs
 * the problems it finds and resolves nested prefabs and assets by address through the installed
 * resolver; Instantiate then builds objects from the result without reporting those problems
 * again. Faults inside a part drop that part alone, whereas unusable text yields null and an error
 * string. Further tests cover limits on runaway nesting, a termination signal during a load, and
 * copies made from live objects, which need registered component types just as files do.
 */
#include "CoreFixture.h"

#include "engine/core/PrefabLoader.h"
#include "engine/core/World.h"
#include "engine/platform/AppLifecycle.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace eng;
using coretest::Joined;
using coretest::Marker;
using coretest::Probe;
using coretest::Swatch;
using coretest::Trace;

namespace {

using Prefabs = coretest::CoreTest;

// Null means either that the path leads nowhere or that the object there has no Probe. An empty
// path selects the root itself, and the root must not be null.
Probe* ProbeAt(GameObject* root, const std::string& path) {
    Transform* t = path.empty() ? root->transform() : root->transform()->Find(path);
    return t ? t->GetComponent<Probe>() : nullptr;
}

TEST_F(Prefabs, BuildsObjectsComponentsFieldsAndReferences) {
    // The layer name and the asset both have to exist before the text is parsed, since unknown
    // names and addresses are reported at that point and the field is then left out.
    Layers::SetName(8, "Background");
    assets["Blue"] = std::make_shared<Swatch>();
    auto prefab = PrefabFrom(R"({
      "name": "Stage0001", "tag": "Respawn", "layer": "Background",
      "transform": {"position": [1, 2], "rotation": 90, "scale": [2, 2]},
      "components": [{"type": "Probe", "label": "stage", "number": 4, "count": -2, "swatch": "Blue",
                      "target": "Obstacles/Rock2", "other": "Obstacles/Rock1",
                      "friends": ["Obstacles/Rock1", null, {"path": "Obstacles/Rock2", "index": 1}]}],
      "children": [
        {"name": "Obstacles", "layer": 3, "children": [
          {"name": "Rock1", "components": [{"type": "Probe", "label": "rock1", "other": "."}]},
          {"name": "Rock2", "active": false, "components": [{"type": "Probe", "label": "rock2a"},
                                                           {"type": "Probe", "label": "rock2b"}]}]},
        {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                                   "sizeDelta": [-10, 20], "anchoredPosition": [5, 6]}}
      ]})");
    GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Stage0001");
    EXPECT_EQ(root->tag, "Respawn");
    EXPECT_EQ(root->layer, 8);
    EXPECT_EQ(root->transform()->localPosition(), Vec2(1, 2));
    EXPECT_EQ(root->transform()->localRotation(), 90.0f);
    EXPECT_EQ(root->transform()->localScale(), Vec2(2, 2));

    Probe* stage = root->GetComponent<Probe>();
    EXPECT_EQ(stage->number, 4.0f);
    EXPECT_EQ(stage->count, -2);
    EXPECT_EQ(stage->swatch, assets["Blue"]);
    GameObject* rock2 = root->transform()->Find("Obstacles/Rock2")->gameObject();
    // Paths inside a prefab start below its root, so Rock2 is "Obstacles/Rock2" with no
    // "Stage0001" in front. This field holds the object; "other" below holds a Probe, so the same
    // kind of path resolves to the component on that object.
    EXPECT_EQ(stage->target.Get(), rock2);
    EXPECT_EQ(stage->other.Get(), ProbeAt(root, "Obstacles/Rock1"));
    ASSERT_EQ(stage->friends.size(), 3u);
    EXPECT_EQ(stage->friends[0].Get(), ProbeAt(root, "Obstacles/Rock1"));
    // A null entry keeps its slot, so the list still has three entries and Rock2's Probe stays at
    // index 2.
    EXPECT_FALSE(stage->friends[1]);
    EXPECT_EQ(stage->friends[2]->label, "rock2b") << "\"index\" picks the second Probe on the object";
    EXPECT_EQ(ProbeAt(root, "Obstacles/Rock1")->other.Get(), stage) << "\".\" is the prefab's root";

    EXPECT_EQ(root->transform()->Find("Obstacles")->gameObject()->layer, 3);
    EXPECT_FALSE(rock2->activeSelf());
    RectTransform* panel = root->transform()->Find("Panel")->gameObject()->rectTransform();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->anchorMax, Vec2(1, 1));
    EXPECT_EQ(panel->pivot, Vec2(0, 1));
    EXPECT_EQ(panel->sizeDelta, Vec2(-10, 20));
    EXPECT_EQ(panel->anchoredPosition, Vec2(5, 6));
    EXPECT_EQ(prefab->ProblemCount(), 0);
}

// Sees, in its own Awake, whether the rest of the tree is already there.
class TreeChecker : public Component {
public:
    Handle<GameObject> child;
    bool childReadyInAwake = false;
    void Awake() override {
        // The handle is tested before it is followed, so an unresolved reference gives false
        // instead of a crash. Comparing the value with 9 shows that the child's fields are filled
        // in too, not merely that its component exists.
        childReadyInAwake =
            child && child->GetComponent<Marker>() && child->GetComponent<Marker>()->value == 9;
    }
};
// Registration runs as the initializer of a namespace-scope constant, before the tests start.
// Without it the type name in the JSON below would be reported as an unknown component type.
const bool checkerRegistered =
    RegisterComponent<TreeChecker>("TreeChecker").Field("child", &TreeChecker::child).Done();

TEST_F(Prefabs, AwakeSeesTheWholeTreeWithFieldsAndReferencesInPlace) {
    auto prefab = PrefabFrom(R"({"name": "R", "components": [{"type": "TreeChecker", "child": "C"}],
                                 "children": [{"name": "C", "components": [{"type": "Marker", "value": 9}]}]})");
    GameObject* root = prefab->Instantiate();
    EXPECT_TRUE(root->GetComponent<TreeChecker>()->childReadyInAwake);
}

TEST_F(Prefabs, InstantiateUnderAParentKeepsTheLocalPoseAndThePositionFormPlacesInTheWorld) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0});
    parent->transform()->SetRotation(90);
    auto prefab = PrefabFrom(R"({"name": "T", "transform": {"position": [1, 0], "rotation": 15}})");

    // With a parent alone, the file's pose is taken as local. The offset (1, 0) turned by the
    // parent's 90 degrees becomes (0, 1), and adding the parent's (10, 0) gives the world position
    // (10, 1).
    GameObject* kept = prefab->Instantiate(parent->transform());
    EXPECT_EQ(kept->parentObject(), parent);
    EXPECT_EQ(kept->transform()->localPosition(), Vec2(1, 0));
    EXPECT_NEAR(kept->transform()->position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(kept->transform()->position().y, 1.0f, 1e-5f);

    // Position and rotation passed here are world values that replace the file's (1, 0) and 15
    // degrees; the parent's own offset and turn must not show in the result.
    GameObject* placed = prefab->Instantiate(Vec2{5, 5}, 30.0f, parent->transform());
    EXPECT_EQ(placed->parentObject(), parent);
    EXPECT_NEAR(placed->transform()->position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(placed->transform()->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(placed->transform()->rotation(), 30.0f, 1e-4f);

    // With no parent the object becomes a root of the active scene.
    GameObject* loose = Instantiate(*prefab);
    EXPECT_EQ(loose->parentObject(), nullptr);
    EXPECT_EQ(loose->scene(), World::Get().ActiveScene());
}

TEST_F(Prefabs, NestedPrefabWithOverridesAndPatchedComponent) {
    auto cloud = PrefabFrom(R"({"name": "Cloud", "transform": {"position": [0, 7]},
                                "components": [{"type": "Probe", "label": "cloud", "count": 5}],
                                "children": [{"name": "Puff"}]})",
                            "Cloud.json");
    // Has to be in the asset map before the next text is parsed, because nested prefabs are
    // resolved during parsing, not at Instantiate.
    assets["Cloud"] = cloud;
    auto sky = PrefabFrom(
        R"({"name": "Sky", "components": [{"type": "Probe", "label": "sky", "target": "Cloud2/Puff"}],
                              "children": [{"prefab": "Cloud", "name": "Cloud2", "transform": {"position": [3, 0]},
                                            "components": [{"type": "Probe", "label": "patched"},
                                                           {"type": "Marker", "value": 4}]},
                                           {"prefab": "Cloud"}]})");
    GameObject* root = sky->Instantiate();
    GameObject* c2 = root->transform()->Find("Cloud2")->gameObject();
    EXPECT_EQ(c2->transform()->localPosition(), Vec2(3, 0));
    // Overrides are matched by component type: the Probe entry changes the existing Probe, while
    // Marker, which Cloud lacks, is appended. A second Probe here would mean that patching had
    // turned into adding.
    ASSERT_EQ(c2->GetComponents<Probe>().size(), 1u) << "a component of a type the prefab has is patched";
    EXPECT_EQ(c2->GetComponent<Probe>()->label, "patched");
    EXPECT_EQ(c2->GetComponent<Probe>()->count, 5) << "fields not mentioned keep the prefab's values";
    EXPECT_EQ(c2->GetComponent<Marker>()->value, 4) << "a component of a new type is added";
    EXPECT_EQ(root->GetComponent<Probe>()->target.Get(), c2->transform()->Find("Puff")->gameObject())
        << "references reach into nested prefabs";
    GameObject* plain = root->transform()->GetChild(1)->gameObject();
    // The second nesting has no overrides and shows Cloud's own name and position, so the changes
    // made for Cloud2 did not leak into the shared prefab.
    EXPECT_EQ(plain->name, "Cloud");
    EXPECT_EQ(plain->transform()->localPosition(), Vec2(0, 7));
    // Events run parent first and then child by child, with Awake directly followed by OnEnable.
    // The label is already "patched" in Awake, so overrides are applied before it.
    EXPECT_EQ(Joined(), "sky:Awake sky:OnEnable patched:Awake patched:OnEnable cloud:Awake cloud:OnEnable");
}

TEST_F(Prefabs, APrefabThatContainsItselfIsCaught) {
    const std::string loop = R"({"name": "Loop", "children": [{"prefab": "Loop"}, {"name": "Fine"}]})";
    assets.clear();
    // This resolver parses the text anew on each request instead of returning a stored prefab, so
    // nothing but the check on addresses stops the recursion.
    SetAssetResolver([&](const std::string& address, std::string& error) -> AssetPtr {
        return Prefab::FromText(loop, address + ".json", error, address);
    });
    LogCapture log;
    std::string error;
    // The last argument is the prefab's own address. It is what lets the nested "Loop" be
    // recognised as the prefab already being loaded.
    auto prefab = Prefab::FromText(loop, "Loop.json", error, "Loop");
    ASSERT_TRUE(prefab) << error;
    EXPECT_TRUE(log.Contains("Loop.json: Loop > children[0]: prefab \"Loop\" contains itself"));
    GameObject* root = prefab->Instantiate();
    // The child that closes the loop is dropped, and its sibling is still built.
    EXPECT_NE(root->transform()->Find("Fine"), nullptr);
}

// One row of the table of faulty files; each row becomes a test of its own.
struct BadFile {
    // Used as the suffix of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* text;
    /// The one error line (a part of it).
    const char* line;
};

class PrefabErrors : public coretest::CoreTest, public ::testing::WithParamInterface<BadFile> {};

// A good object beside the bad part shows the rest of the file still loads.
TEST_P(PrefabErrors, OneLineWithFileAndPathAndTheRestLoads) {
    LogCapture log;
    std::string error;
    auto prefab = Prefab::FromText(GetParam().text, "content/prefabs/Stage0001.json", error);
    ASSERT_TRUE(prefab) << error;
    // Exactly one line: a fault that set off follow-up errors would fail here even if the expected
    // line were among them.
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << (log.Entries().empty() ? "" : log.Entries()[0].message);
    EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().line))
        << (log.Entries().empty() ? "(nothing logged)" : log.Entries()[0].message);
    EXPECT_EQ(prefab->ProblemCount(), 1);
    // Emptied so that the next count covers Instantiate alone.
    log.Clear();
    GameObject* root = prefab->Instantiate();
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "problems are reported once, when the file loads";
    Transform* good = root->transform()->Find("Obstacles/Good");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(good->GetComponent<Probe>()->count, 8);
}

// Puts the faulty part second in Obstacles' children, behind Good, which is why some rows expect
// "children[1]". The pieces are joined as adjacent string literals, so the argument has to be a
// literal, raw or plain, and a complete JSON value.
#define STAGE(bad)                                                                                           \
    "{\"name\": \"Stage0001\", \"children\": [{\"name\": \"Obstacles\", \"children\": ["                     \
    "{\"name\": \"Good\", \"components\": [{\"type\": \"Probe\", \"count\": 8}]}, " bad "]}]}"

// Expected lines are matched as substrings, so a row may leave out the file name. The number rows
// fail at different limits: 3000000000 is above the largest 32-bit int, 2147483647; 1e400 does not
// even fit a double; -1e300 fits a double but not a float. Likewise an enum value can be out of
// range altogether, or in range but without a name.
const BadFile kBadFiles[] = {
    {"UnknownComponent",
     STAGE(R"({"name": "Rock1", "components": [{"type": "CircleColliderX", "radius": 1}]})"),
     "content/prefabs/Stage0001.json: Stage0001/Obstacles/Rock1 > CircleColliderX: unknown component type"},
    {"UnknownField", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "radiuss": 1}]})"),
     "content/prefabs/Stage0001.json: Stage0001/Obstacles/Rock1 > Probe.radiuss: unknown field"},
    {"WrongType", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "number": "big"}]})"),
     "content/prefabs/Stage0001.json: Stage0001/Obstacles/Rock1 > Probe.number: expected a number"},
    {"NumberOutOfRange",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "count": 3000000000}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.count: number out of range"},
    {"NumberOverflow", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "number": 1e400}]})"),
     "content/prefabs/Stage0001.json: Stage0001/Obstacles/Rock1 > Probe.number: number out of range"},
    {"NumberTooLargeForAFloat",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "number": -1e300}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.number: number out of range"},
    {"OverflowInTheTransform", STAGE(R"({"name": "Rock1", "transform": {"position": [0, -1E+999]}})"),
     "Stage0001/Obstacles/Rock1 > transform.position: number out of range"},
    {"EnumValueOutsideTheEnum",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "mood": 99999999999}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.mood: number out of range"},
    {"EnumNumberWithoutAName", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "mood": 1}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.mood: value 1 is not one of Calm or Busy"},
    {"EnumUnknownName", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "mood": "Sleepy"}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.mood: unknown value \"Sleepy\""},
    {"WrongTypeInAList",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "friends": [".", 3]}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.friends: [1]: expected a path"},
    {"DanglingReference",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "target": "Obstacles/Rock9"}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.target: dangling reference \"Obstacles/Rock9\": no child \"Rock9\" "
     "under "
     "\"Obstacles\""},
    {"ReferenceToAMissingComponent",
     STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "other": "Obstacles"}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.other: dangling reference \"Obstacles\": the object has no component "
     "of the "
     "kind this field needs"},
    {"MissingAsset", STAGE(R"({"name": "Rock1", "components": [{"type": "Probe", "swatch": "Nope"}]})"),
     "Stage0001/Obstacles/Rock1 > Probe.swatch: asset \"Nope\": no such address"},
    {"UnknownLayer", STAGE(R"({"name": "Rock1", "layer": "Nowhere"})"),
     "Stage0001/Obstacles/Rock1 > layer: unknown layer \"Nowhere\""},
    {"BadTransform", STAGE(R"({"name": "Rock1", "transform": {"position": [1]}})"),
     "Stage0001/Obstacles/Rock1 > transform.position: expected [x, y]"},
    {"UnknownKey", STAGE(R"({"name": "Rock1", "colour": "red"})"),
     "Stage0001/Obstacles/Rock1 > colour: unknown key"},
    {"ComponentWithoutType", STAGE(R"({"name": "Rock1", "components": [{"radius": 1}]})"),
     "Stage0001/Obstacles/Rock1 > components[0]: expected \"type\" naming a component type"},
    {"ChildNotAnObject", STAGE(R"(42)"), "Stage0001/Obstacles > children[1]: expected an object"},
    {"MissingNestedPrefab", STAGE(R"({"prefab": "Ghost"})"),
     "Stage0001/Obstacles > children[1]: prefab \"Ghost\": no such address"},
};

// The lambda names each case after its row, so a failure shows WrongType, for example, instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Core, PrefabErrors, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(Prefabs, BadFieldKeepsItsDefault) {
    auto prefab =
        PrefabFrom(R"({"name": "R", "components": [{"type": "Probe", "count": 2.5, "friends": [".", 1]}]})");
    // Neither value is rounded or partly used: 2.5 is not a whole number, so count stays at its
    // default 3, and the valid "." in friends is discarded along with the bad 1.
    Probe* p = prefab->Instantiate()->GetComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->friends.empty()) << "a list with a bad entry is left as it was";
}

TEST_F(Prefabs, EnumFieldsTakeTheirNamedValuesByNameOrNumber) {
    // Busy's number is 5. Numbers between the named ones are not accepted, as the row with mood 1
    // in kBadFiles shows.
    auto byNumber = PrefabFrom(R"({"name": "R", "components": [{"type": "Probe", "mood": 5}]})");
    EXPECT_EQ(byNumber->Instantiate()->GetComponent<Probe>()->mood, coretest::Mood::Busy);
    auto byName = PrefabFrom(R"({"name": "R", "components": [{"type": "Probe", "mood": "Busy"}]})");
    EXPECT_EQ(byName->Instantiate()->GetComponent<Probe>()->mood, coretest::Mood::Busy);
}

TEST_F(Prefabs, FilesThatCannotLoadAtAllReportFileAndPlace) {
    // The 257th bracket is the first one beyond 256 levels, which gives column 257 in the expected
    // error; 300 leaves a clear margin.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {deep, "Bad.json: line 1, column 257: nested deeper than 256 levels"},
        {"{\"name\": \"X\",\n \"children\": [}", "Bad.json: parse error at line 2, column 15"},
        {"", "Bad.json: parse error at line 1, column 1"},
        {"[1, 2]", "Bad.json: expected an object"},
        {R"({"roots": []})", "Bad.json: a prefab has one root object"},
    };
    for (auto& c : cases) {
        // Fresh for each case, so a message left by the previous one cannot satisfy the checks.
        std::string error;
        EXPECT_EQ(Prefab::FromText(c.text, "Bad.json", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST_F(Prefabs, FromFileNamesTheFileInErrorLines) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bg-core-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "Broken.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before FromFile opens it.
    std::ofstream(file) << R"({"name": "B", "components": [{"type": "Nope"}]})";
    LogCapture log;
    std::string error;
    auto prefab = Prefab::FromFile(file, "Broken", error);
    // Removed ahead of the assertions so that a failing one leaves no files behind. The loaded
    // prefab no longer needs its file, and the missing-file check below works just as well without
    // the folder.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(prefab->address, "Broken");
    EXPECT_TRUE(log.Contains(file.generic_string() + ": B > Nope: unknown component type"));
    EXPECT_EQ(Prefab::FromFile(dir / "Missing.json", "Missing", error), nullptr);
    EXPECT_NE(error.find("Missing.json: cannot open the file"), std::string::npos);
    // Files under the working folder (the repo root when tests run) are named relative to it.
    EXPECT_EQ(PrefabLoader::DisplayName(std::filesystem::current_path() / "content/prefabs/Stage0001.json"),
              "content/prefabs/Stage0001.json");
}

// --- Runaway files -----------------------------------------------------------------------------------------

// Prefabs "P0" (a leaf) to "P<n>" served by address and kept once loaded, as the asset cache does.
class PrefabChain {
public:
    // Passing 2 nests the next lower prefab twice; any other value nests it once. The resolver
    // captures this object, so the chain has to stay alive, and in place, for as long as addresses
    // are resolved through it.
    explicit PrefabChain(int twice) : copies(twice) {
        SetAssetResolver([this](const std::string& address, std::string& error) -> AssetPtr {
            // Without this shortcut a chain with two copies would parse its lower prefabs again
            // for each reference, doubling the work at every level.
            if (auto it = loaded.find(address); it != loaded.end())
                return it->second;
            // Relies on addresses of one letter and a number: "P7" gives 7, and std::stoi throws
            // if no digits follow.
            int k = std::stoi(address.substr(1));
            std::string text = R"({"name": "Leaf"})";
            if (k > 0) {
                std::string child = R"({"prefab": "P)" + std::to_string(k - 1) + R"("})";
                text = R"({"name": "N)" + std::to_string(k) + R"(", "children": [)" + child +
                       (copies == 2 ? ", " + child : std::string()) + "]}";
            }
            // Parsing asks this same resolver for the child, so a request for "P3" recurses down
            // to "P0" and the map fills from the leaf upwards. A prefab is stored only once its
            // own text has been parsed.
            auto prefab = Prefab::FromText(text, address + ".json", error, address);
            loaded[address] = prefab;
            return prefab;
        });
    }
    // Gives null both when the address fails to resolve and when the asset is not a prefab; the
    // error text is dropped, so callers check the pointer or the log.
    std::shared_ptr<Prefab> Get(const std::string& address) {
        std::string error;
        return std::dynamic_pointer_cast<Prefab>(ResolveAsset(address, error));
    }

private:
    int copies;
    std::map<std::string, AssetPtr> loaded;
};

// Counts the given object plus its whole subtree, so a leaf gives 1. The pointer must not be null.
size_t CountObjects(const GameObject* g) {
    size_t n = 1;
    for (auto& child : g->children())
        n += CountObjects(child.get());
    return n;
}

TEST_F(Prefabs, OneInstantiationBuildsAtMostTheObjectCap) {
    // Thirty prefabs, each nesting the next twice, would make 2^30 objects.
    PrefabChain chain(2);
    LogCapture log;
    // Sizes grow as 2^(k+1) - 1: P0 has 1 object, P1 has 3 and P12 has 8191. P13 with its first
    // copy reaches 8192, and the second would make 16383, so that one is refused and the expected
    // line names children[1] of N13.
    auto top = chain.Get("P30");
    ASSERT_TRUE(top);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "P13.json: N13 > children[1]: one build would make more than " +
                                                  std::to_string(kMaxObjectsPerBuild) + " objects"));
    // Counting before P13 is not enough to bound the result: the prefabs above it go on nesting
    // what was built, so the cap is checked once more on the finished P30.
    GameObject* root = top->Instantiate();
    EXPECT_LE(CountObjects(root), kMaxObjectsPerBuild);
    EXPECT_GT(CountObjects(root), kMaxObjectsPerBuild / 2) << "what fits is built";
}

TEST_F(Prefabs, PrefabNestingIsCappedEvenWhenTheInnerOnesLoadedEarlier) {
    PrefabChain chain(1);
    LogCapture log;
    // Loaded leaf first, so no load is ever inside another: only the recorded depth can catch it.
    for (int k = 0; k <= 40; ++k)
        ASSERT_TRUE(chain.Get("P" + std::to_string(k)));
    // The first prefab that goes too deep is the one numbered one above the limit, and the fault
    // lies in its only child. Building the text from the constant keeps the test valid if the
    // limit changes.
    std::string line = "P" + std::to_string(kMaxPrefabNesting + 1) + ".json: N" +
                       std::to_string(kMaxPrefabNesting + 1) + " > children[0]: prefab \"P" +
                       std::to_string(kMaxPrefabNesting) + "\": prefabs nest deeper than " +
                       std::to_string(kMaxPrefabNesting);
    EXPECT_TRUE(log.Contains(LogLevel::Error, line));
    GameObject* root = chain.Get("P40")->Instantiate();
    // A chain nested to exactly the limit has one object per level plus the leaf, hence the limit
    // plus 1.
    EXPECT_LE(CountObjects(root), kMaxPrefabNesting + 1);
}

TEST_F(Prefabs, ATerminationSignalDuringALoadEndsTheProcessAtOnce) {
    // In this style the child process starts the test binary afresh instead of continuing from a
    // bare fork, which matters once other threads exist. The statements under test run in such
    // children, so their signal handlers and resolver do not reach this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The nested prefab's load gets the signal; a frame loop would never see the request.
    EXPECT_EXIT(
        {
            AppLifecycle::InstallSignalHandlers();
            SetAssetResolver([](const std::string&, std::string& error) -> AssetPtr {
                // Raised while FromText is still on the stack, and expected to kill the process
                // here. If it were merely noted, the resolver would return, the load would finish
                // and the child would exit with 0, which KilledBySignal does not accept.
                std::raise(SIGTERM);
                error = "still running after the signal";
                return nullptr;
            });
            std::string error;
            Prefab::FromText(R"({"name": "A", "children": [{"prefab": "B"}]})", "A.json", error, "A");
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // Outside a load the first signal is a request for the frame loop to act on.
    EXPECT_EXIT(
        {
            AppLifecycle::InstallSignalHandlers();
            std::raise(SIGTERM);
            std::_Exit(AppLifecycle::PendingSignal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- Copies of live objects -------------------------------------------------------------------------------

class Unlisted : public Component {};

TEST_F(Prefabs, CopyOfALiveObjectRemapsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("Outside");
    auto* outsideProbe = outside->AddComponent<Probe>();
    outsideProbe->label = "outside";

    GameObject* root = GameObject::Create("Root");
    root->transform()->SetLocalPosition({4, 0});
    root->tag = "Player";
    GameObject* child = GameObject::Create("Child", root->transform());
    // Deactivated before its Probes are added, so they have not been awakened by the time of the
    // copy, and the copy's trace shows the same for theirs.
    child->SetActive(false);
    auto* rootProbe = root->AddComponent<Probe>();
    rootProbe->label = "root";
    rootProbe->target = child;
    rootProbe->other = outsideProbe;
    rootProbe->swatch = std::make_shared<Swatch>(); // made in code: no address to look it up by
    auto* first = child->AddComponent<Probe>();
    first->label = "first";
    auto* second = child->AddComponent<Probe>();
    second->label = "second";
    second->other = rootProbe;
    second->SetEnabled(false);
    // Mixes the cases that matter for a list: two components of one type on the same inner object,
    // which must not be confused, and one outside the copied tree.
    rootProbe->friends = {first, second, outsideProbe};
    root->AddComponent<Unlisted>();

    LogCapture log;
    // Drops the events of the original objects so that the final check sees the copy's alone.
    Trace().clear();
    GameObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    // Unlisted has no RegisterComponent call, unlike TreeChecker, so the copy goes on without it
    // and logs a warning rather than failing.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "isn't registered"))
        << "an unregistered component is left out";
    EXPECT_EQ(copy->GetComponent<Unlisted>(), nullptr);

    EXPECT_EQ(copy->name, "Root");
    EXPECT_EQ(copy->tag, "Player");
    EXPECT_EQ(copy->transform()->localPosition(), Vec2(4, 0));
    Probe* cRoot = copy->GetComponent<Probe>();
    GameObject* cChild = copy->transform()->GetChild(0)->gameObject();
    EXPECT_NE(cChild, child);
    EXPECT_FALSE(cChild->activeSelf());
    auto cProbes = cChild->GetComponents<Probe>();
    ASSERT_EQ(cProbes.size(), 2u);
    EXPECT_EQ(cRoot->target.Get(), cChild) << "inner object reference points into the copy";
    EXPECT_EQ(cRoot->other.Get(), outsideProbe) << "outer reference stays";
    ASSERT_EQ(cRoot->friends.size(), 3u);
    EXPECT_EQ(cRoot->friends[0].Get(), cProbes[0]);
    EXPECT_EQ(cRoot->friends[1].Get(), cProbes[1]) << "the second component of a type stays the second";
    EXPECT_EQ(cRoot->friends[2].Get(), outsideProbe);
    // A reference from child to root is remapped as well, so the direction within the tree makes
    // no difference.
    EXPECT_EQ(cProbes[1]->other.Get(), cRoot);
    EXPECT_FALSE(cProbes[1]->enabled());
    // Compares pointers: this swatch has no address, so the copy must carry the pointer itself.
    EXPECT_EQ(cRoot->swatch, rootProbe->swatch) << "the very same asset is shared";
    EXPECT_EQ(Joined(), "root:Awake root:OnEnable") << "the inactive child waits for its activation";
}

TEST_F(Prefabs, CopyPlacement) {
    GameObject* original = GameObject::Create("O");
    original->transform()->SetPosition({2, 3});
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetPosition({10, 10});

    // By default the original's pose is reused as local, here (2, 3) under a parent at (10, 10),
    // which puts the copy at (12, 13) in the world.
    GameObject* local = Instantiate(original, parent->transform());
    EXPECT_EQ(local->transform()->localPosition(), Vec2(2, 3));
    // With true the world position is kept instead, so the local one has to become (-8, -7).
    GameObject* world = Instantiate(original, parent->transform(), true);
    EXPECT_EQ(world->transform()->position(), Vec2(2, 3));
    // An explicit position is a world position and overrides the original's, whatever the parent.
    GameObject* placed = Instantiate(original, Vec2{-1, -1}, 0.0f, parent->transform());
    EXPECT_EQ(placed->transform()->position(), Vec2(-1, -1));
    // The cast gives the argument a GameObject pointer type, which a bare nullptr lacks when the
    // overload is chosen. A null original yields null.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}

} // namespace
