/*
 * Tests the order and number of times component hooks run as objects are created, toggled,
 * destroyed and copied. Probe components write their hooks into the shared trace; a test typically
 * clears it after its preparation, acts, steps a frame if needed and compares the joined line.
 * HookOrder runs a table of actions on one prefab tree, while later tests build their own objects
 * for start order, deferred and immediate destruction, application events and handles. In the last
 * part hooks destroy their own object, component or parent outside a frame, with static fields of
 * SelfDestroyer choosing the hook and the target.
 */
#include "CoreFixture.h"

#include "engine/core/World.h"

#include <functional>

using namespace eng;
using coretest::Joined;
using coretest::Probe;
using coretest::Trace;

namespace {

// Root (A, A2) > Child (B) > Grandchild (C); Root > Off (D, inactive); Root > Quiet (E, disabled).
const char* kTree = R"({
  "name": "Root",
  "components": [{"type": "Probe", "label": "A"}, {"type": "Probe", "label": "A2"}],
  "children": [
    {"name": "Child", "components": [{"type": "Probe", "label": "B"}],
     "children": [{"name": "Grandchild", "components": [{"type": "Probe", "label": "C"}]}]},
    {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "D"}]},
    {"name": "Quiet", "components": [{"type": "Probe", "label": "E", "enabled": false}]}
  ]
})";

// D is missing because its object is inactive, so it never wakes. E is on an active object but
// disabled: it gets Awake and no OnEnable.
const char* kWake = "A:Awake A:OnEnable A2:Awake A2:OnEnable B:Awake B:OnEnable C:Awake C:OnEnable E:Awake";
const char* kDisableAll = "A:OnDisable A2:OnDisable B:OnDisable C:OnDisable";

GameObject* At(GameObject* root, const std::string& path) {
    return path.empty() ? root : root->transform()->Find(path)->gameObject();
}

// index counts the Probes on that object in the order they were added: on the root, 0 is A and 1
// is A2.
Probe* ProbeAt(GameObject* root, const std::string& path, int index = 0) {
    return At(root, path)->GetComponents<Probe>()[static_cast<size_t>(index)];
}

struct HookCase {
    const char* name;
    std::function<void(GameObject* root)> act;
    /// Steps a frame after the action (the destroy flush).
    bool frame;
    const char* expected;
};

class HookOrder : public coretest::CoreTest, public ::testing::WithParamInterface<HookCase> {};

// The prefab is woken and checked first, then the trace is emptied so the expected text holds only
// what the action causes. The tree's Probes leave traceFrames off, so the optional frame adds
// destroy hooks and no Start or Update lines.
TEST_P(HookOrder, TraceMatches) {
    auto prefab = PrefabFrom(kTree);
    GameObject* root = prefab->Instantiate();
    ASSERT_EQ(Joined(), kWake) << "creation hooks run during Instantiate, parents first";
    Trace().clear();
    GetParam().act(root);
    if (GetParam().frame)
        Frame();
    EXPECT_EQ(Joined(), GetParam().expected);
}

// In the destroy rows each OnDisable of the subtree comes before the first OnDestroy. E was woken
// but never enabled, so it gets OnDestroy alone; D never woke and gets nothing, which is why
// destroying Off leaves an empty trace. The copy gives the full wake line again because the trace
// no longer holds the original's.
const HookCase kHookCases[] = {
    {"DeactivateRoot", [](GameObject* r) { r->SetActive(false); }, false, kDisableAll},
    {"ReactivateRoot",
     [](GameObject* r) {
         r->SetActive(false);
         Trace().clear();
         r->SetActive(true);
     },
     false, "A:OnEnable A2:OnEnable B:OnEnable C:OnEnable"},
    {"DeactivateChild", [](GameObject* r) { At(r, "Child")->SetActive(false); }, false,
     "B:OnDisable C:OnDisable"},
    {"FirstActivationWakes", [](GameObject* r) { At(r, "Off")->SetActive(true); }, false,
     "D:Awake D:OnEnable"},
    {"EnableComponent", [](GameObject* r) { ProbeAt(r, "Quiet")->SetEnabled(true); }, false, "E:OnEnable"},
    {"DisableComponent", [](GameObject* r) { ProbeAt(r, "", 1)->SetEnabled(false); }, false, "A2:OnDisable"},
    {"ActivateUnderInactiveParent",
     [](GameObject* r) {
         r->SetActive(false);
         Trace().clear();
         At(r, "Off")->SetActive(true); // still inactive in the hierarchy: nothing yet
         r->SetActive(true);
     },
     false, "A:OnEnable A2:OnEnable B:OnEnable C:OnEnable D:Awake D:OnEnable"},
    {"DestroyAtFlush", [](GameObject* r) { Destroy(r); }, true,
     "A:OnDisable A2:OnDisable B:OnDisable C:OnDisable A:OnDestroy A2:OnDestroy B:OnDestroy C:OnDestroy "
     "E:OnDestroy"},
    {"DestroyImmediate", [](GameObject* r) { DestroyImmediate(r); }, false,
     "A:OnDisable A2:OnDisable B:OnDisable C:OnDisable A:OnDestroy A2:OnDestroy B:OnDestroy C:OnDestroy "
     "E:OnDestroy"},
    {"DestroyChild", [](GameObject* r) { Destroy(At(r, "Child")); }, true,
     "B:OnDisable C:OnDisable B:OnDestroy C:OnDestroy"},
    {"DestroyComponent", [](GameObject* r) { Destroy(ProbeAt(r, "", 1)); }, true,
     "A2:OnDisable A2:OnDestroy"},
    {"DestroyInactiveNeverWoken", [](GameObject* r) { DestroyImmediate(At(r, "Off")); }, false, ""},
    {"CopyOfLiveObject", [](GameObject* r) { Instantiate(r); }, false, kWake},
};

INSTANTIATE_TEST_SUITE_P(Core, HookOrder, ::testing::ValuesIn(kHookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return info.param.name; });

using Lifecycle = coretest::CoreTest;

// Spawns a tracing object from its first Update.
class Spawner : public Component {
public:
    // The object is created in the middle of the Update pass. Its Awake and OnEnable run at once
    // inside AddComponent, while its frame hooks wait for the next frame.
    void Update() override {
        if (done)
            return;
        done = true;
        GameObject::Create("Late")->AddComponent<Probe>("late", true);
    }
    bool done = false;
};

TEST_F(Lifecycle, StartRunsNextFrameAndNewObjectsUpdateFromTheNextFrame) {
    GameObject* go = GameObject::Create("Early");
    go->AddComponent<Probe>("early", true);
    go->AddComponent<Spawner>();
    Trace().clear();
    Frame(2);
    // Spawner sits behind the early Probe on the same object, so late wakes after early:Update@1.
    // It is absent from the LateUpdate pass of frame 1; in frame 2 its Start comes before the
    // first Update of either Probe.
    EXPECT_EQ(Joined(), "early:Start@1 early:Update@1 late:Awake late:OnEnable early:LateUpdate@1 "
                        "late:Start@2 early:Update@2 late:Update@2 early:LateUpdate@2 late:LateUpdate@2");
}

// A quarter of the 200 is destroyed and a quarter disabled before the first frame. Indices 1, 5, 9
// and so on go, 2, 6, 10 and so on are switched off, and the 100 with remainder 0 or 3 must start.
TEST_F(Lifecycle, ComponentsGoneBeforeTheirFirstFrameNeverStart) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 200; ++i)
        probes.push_back(GameObject::Create("P")->AddComponent<Probe>(std::to_string(i), true));
    for (int i = 0; i < 200; ++i) {
        if (i % 4 == 1)
            DestroyImmediate(probes[static_cast<size_t>(i)]->gameObject());
        if (i % 4 == 2)
            probes[static_cast<size_t>(i)]->SetEnabled(false);
    }
    Trace().clear();
    Frame();
    int started = 0;
    for (auto& line : Trace())
        if (line.find(":Start@1") != std::string::npos) {
            // The label is the index, and stoi stops at the colon: "12:Start@1" gives 12.
            int i = std::stoi(line);
            EXPECT_TRUE(i % 4 == 0 || i % 4 == 3) << line;
            ++started;
        }
    EXPECT_EQ(started, 100);
}

TEST_F(Lifecycle, ReEnabledComponentDoesNotStartAgain) {
    auto* p = GameObject::Create("P")->AddComponent<Probe>("p", true);
    Frame();
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);
    Trace().clear();
    Frame();
    EXPECT_EQ(Joined(), "p:Update@2 p:LateUpdate@2");
}

// Destroys its target from Update and records what the rest of the frame still sees.
class Killer : public Component {
public:
    Handle<GameObject> victim;
    void Update() override {
        if (GameObject* v = victim.Get()) {
            Destroy(v);
            Destroy(v); // twice is harmless
            // The component is asked for separately although its object is already marked; its
            // OnDisable and OnDestroy must still come only once.
            Destroy(v->GetComponent<Probe>());
        }
    }
};

TEST_F(Lifecycle, DeferredDestroyKeepsTheObjectUntilTheFlush) {
    GameObject* victim = GameObject::Create("Victim");
    auto* probe = victim->AddComponent<Probe>("v", true);
    victim->AddComponent<coretest::Marker>();
    Trace().clear();
    Handle<GameObject> handle(victim);
    Handle<Probe> probeHandle(probe);
    GameObject::Create("Killer")->AddComponent<Killer>()->victim = victim;

    bool seenAtEndOfFrame = false;
    engine->AddHook(FramePhase::EndOfFrame, [&] {
        seenAtEndOfFrame = handle && handle->destroyRequested() && probeHandle &&
                           World::Get().FindObjectOfType<coretest::Marker>() != nullptr;
    });
    std::size_t liveBefore = Object::LiveCount();
    Frame();
    EXPECT_TRUE(seenAtEndOfFrame) << "a destroyed object is still present until the end-of-frame flush";
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probeHandle);
    EXPECT_EQ(World::Get().FindObjectOfType<coretest::Marker>(), nullptr);
    EXPECT_EQ(Object::LiveCount(), liveBefore - 4); // the object, its transform and two components
    // It kept its frame until the flush, then went once.
    EXPECT_EQ(Joined(), "v:Start@1 v:Update@1 v:LateUpdate@1 v:OnDisable v:OnDestroy");
}

// Destroy hooks that destroy again, their own object or their parent, must not run anything twice.
class Rampage : public Component {
public:
    // Its own object is already being destroyed, so the first call must do nothing. The parent is
    // still alive and goes at once, inside the child's destruction. The last call marks an object
    // that is already going.
    void OnDestroy() override {
        DestroyImmediate(gameObject());
        if (GameObject* p = gameObject()->parentObject())
            DestroyImmediate(p);
        Destroy(gameObject());
    }
};

TEST_F(Lifecycle, DestroyingAgainFromDestroyHooksIsHarmless) {
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Probe>("root");
    GameObject* child = GameObject::Create("Child", root->transform());
    child->AddComponent<Rampage>();
    child->AddComponent<Probe>("child");
    Handle<GameObject> rootHandle(root);
    Destroy(child);
    Destroy(root);
    DestroyImmediate(child);
    EXPECT_FALSE(rootHandle) << "the child's hook destroyed the parent at once";
    Frame();
    // child:OnDisable comes first, then Rampage, added before the child's Probe, takes the root
    // down in full, and only then does the child's Probe get its OnDestroy. The frame stepped
    // before this check comes after the earlier Destroy marks on both objects and must add
    // nothing.
    EXPECT_EQ(
        Joined(),
        "root:Awake root:OnEnable child:Awake child:OnEnable child:OnDisable root:OnDisable root:OnDestroy "
        "child:OnDestroy");
}

// Destroys its own object at once from Update, then goes on using its own members.
class SelfDestruct : public Component {
public:
    std::string note = "still here";
    // The string is built after the destruction: the handle already reads null, while note is read
    // from this component's own memory, which has to last until the frame ends.
    void Update() override {
        Handle<GameObject> self(gameObject());
        DestroyImmediate(gameObject());
        Trace().push_back(std::string(self ? "handle live" : "handle null") + ", " + note);
    }
};

TEST_F(Lifecycle, AHookMayDestroyItsOwnObjectAtOnce) {
    GameObject* go = GameObject::Create("Doomed");
    go->AddComponent<SelfDestruct>();
    go->AddComponent<Probe>("doomed");
    Trace().clear();
    std::size_t liveBefore = Object::LiveCount();
    Frame();
    EXPECT_EQ(Joined(), "doomed:OnDisable doomed:OnDestroy handle null, still here")
        << "out of reach at once, memory kept until the frame ends";
    EXPECT_EQ(Object::LiveCount(), liveBefore - 4);
    EXPECT_EQ(World::Get().Find("Doomed"), nullptr);
}

TEST_F(Lifecycle, ApplicationPauseResumeAndQuitReachEnabledComponents) {
    auto prefab = PrefabFrom(kTree);
    prefab->Instantiate();
    Trace().clear();
    engine->Pause(true);
    engine->Pause(true); // no change, no second call
    engine->Pause(false);
    engine->Quit();
    engine->Quit();
    // D is inactive and E disabled, so neither hears of pause, resume or quit. The repeated Quit
    // adds no lines either.
    EXPECT_EQ(Joined(), "A:Pause A2:Pause B:Pause C:Pause A:Resume A2:Resume B:Resume C:Resume "
                        "A:Quit A2:Quit B:Quit C:Quit");
}

TEST_F(Lifecycle, HandlesReadNullOnceTheirSlotIsReused) {
    GameObject* a = GameObject::Create("A");
    Handle<GameObject> old(a);
    DestroyImmediate(a);
    GameObject* b = GameObject::Create("B"); // likely takes the freed slot
    // Must hold whether or not b took the slot: an old handle may not turn into one for the new
    // object.
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_TRUE(Handle<GameObject>(b));
}

} // namespace

// --- objects destroyed by their own hooks outside a frame ----------------------------------------------

// Destroys something at once from one of its hooks, then goes on using its own members, as a hook that
// tidies up after itself would. Start-up code and pumped window events run outside a frame, so nothing but
// the call that ran the hook keeps the memory alive.
class SelfDestroyer : public Component {
public:
    enum class When { Awake, OnEnable, OnDisable, Pause };
    enum class What { Object, Itself, Parent };
    // Static, because the hooks may fire inside AddComponent or Instantiate, before a test has a
    // pointer to set anything on. Setting it to Pause keeps the other hooks quiet during
    // preparation.
    static inline When when = When::Awake;
    static inline What what = What::Object;
    std::string note = "still here";

    void Awake() override { Maybe(When::Awake); }
    void OnEnable() override { Maybe(When::OnEnable); }
    void OnDisable() override { Maybe(When::OnDisable); }
    void OnApplicationPause(bool) override { Maybe(When::Pause); }

private:
    // Fires at most once per instance. fired is set before the destruction, since that can call
    // further hooks of this same component.
    void Maybe(When hook) {
        if (hook != when || fired)
            return;
        fired = true;
        if (what == What::Object)
            DestroyImmediate(gameObject());
        else if (what == What::Itself)
            DestroyImmediate(this);
        else
            DestroyImmediate(gameObject()->parentObject());
        // Reading note here is the point: the memory must still be valid after the destruction,
        // with no running frame to keep it.
        Trace().push_back("after destroy: " + note);
    }
    bool fired = false;
};
// Needed by the Instantiate case, whose prefab text names the type as a string.
const bool selfDestroyerRegistered = RegisterComponent<SelfDestroyer>("SelfDestroyer").Done();

TEST_F(Lifecycle, AHookThatDestroysItsObjectOutsideAFrameLeavesItsCallerOnLiveMemory) {
    using When = SelfDestroyer::When;
    using What = SelfDestroyer::What;
    enum class Call { AddComponent, FirstActivation, Activation, Deactivation, Enable, Instantiate, Pause };
    struct Case {
        const char* name;
        Call call;
        When when;
        What what;
    };
    const Case cases[] = {
        {"Awake from AddComponent destroys its object", Call::AddComponent, When::Awake, What::Object},
        {"Awake from AddComponent destroys its component", Call::AddComponent, When::Awake, What::Itself},
        {"OnEnable from AddComponent destroys its object", Call::AddComponent, When::OnEnable, What::Object},
        {"Awake from the first SetActive(true)", Call::FirstActivation, When::Awake, What::Object},
        {"OnEnable from SetActive(true) destroys the parent being activated", Call::Activation,
         When::OnEnable, What::Parent},
        {"OnDisable from SetActive(false)", Call::Deactivation, When::OnDisable, What::Object},
        {"OnEnable from SetEnabled(true)", Call::Enable, When::OnEnable, What::Object},
        {"Awake during Instantiate destroys the root", Call::Instantiate, When::Awake, What::Object},
        {"OnApplicationPause from a window event", Call::Pause, When::Pause, What::Object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own engine and an empty trace; the framework's own SetUp and
        // TearDown still enclose the loop.
        TearDown();
        SetUp();
        ASSERT_FALSE(World::Get().FrameRunning());
        SelfDestroyer::when = c.when;
        SelfDestroyer::what = c.what;
        Handle<GameObject> gone;
        Handle<GameObject> root = GameObject::Create("Root");
        GameObject* holder = GameObject::Create("Holder", root->transform());
        // The object expected to vanish: the root when the hook destroys its parent, otherwise the
        // holder. Two branches below empty the handle because there the holder survives.
        gone = c.what == What::Parent ? root.Get() : holder;
        Handle<Component> destroyer;
        switch (c.call) {
        case Call::AddComponent: {
            SelfDestroyer* added = holder->AddComponent<SelfDestroyer>();
            EXPECT_EQ(added, nullptr) << "nothing destroyed is handed back";
            if (c.what == What::Itself)
                gone = nullptr;
            break;
        }
        case Call::FirstActivation:
        case Call::Activation: {
            // With the root inactive both components are added asleep; the later SetActive(true)
            // reaches the destroyer before its sibling.
            root->SetActive(false);
            destroyer = holder->AddComponent<SelfDestroyer>();
            holder->AddComponent<Probe>("sibling");
            if (c.call == Call::Activation) {
                // Woken once already (with the hook quiet); the next activation runs OnEnable only.
                SelfDestroyer::when = When::Pause;
                root->SetActive(true);
                root->SetActive(false);
                SelfDestroyer::when = c.when;
                // The first activation wrote sibling:OnEnable, which the check at the end would
                // take for a failure.
                Trace().clear();
            }
            root->SetActive(true);
            break;
        }
        case Call::Deactivation:
            destroyer = holder->AddComponent<SelfDestroyer>();
            holder->SetActive(false);
            break;
        case Call::Enable: {
            // AddComponent on an active object already runs OnEnable, so the hook is kept quiet
            // until the component has been disabled once.
            SelfDestroyer::when = When::Pause;
            auto* d = holder->AddComponent<SelfDestroyer>();
            d->SetEnabled(false);
            SelfDestroyer::when = c.when;
            d->SetEnabled(true);
            break;
        }
        case Call::Instantiate: {
            auto prefab = PrefabFrom(R"({"name": "Made", "components": [{"type": "SelfDestroyer"},
                                         {"type": "Probe", "label": "sibling"}]})");
            GameObject* made = prefab->Instantiate();
            EXPECT_EQ(made, nullptr);
            gone = nullptr;
            break;
        }
        case Call::Pause:
            destroyer = holder->AddComponent<SelfDestroyer>();
            engine->Pause(true);
            break;
        }
        // The line is written after the destroy call, so finding it shows that the hook fired,
        // came back from the destruction and could still read its member.
        EXPECT_NE(std::find(Trace().begin(), Trace().end(), "after destroy: still here"), Trace().end());
        if (c.what == What::Itself) {
            EXPECT_FALSE(destroyer);
        }
        EXPECT_FALSE(gone) << "destroyed at once";
        EXPECT_EQ(World::Get().Find("Made"), nullptr);
        // The sibling behind it on a destroyed object never woke after its object had gone.
        for (const std::string& line : Trace())
            EXPECT_EQ(line.find("sibling:OnEnable"), std::string::npos) << line;
        Frame(2);
    }
}
