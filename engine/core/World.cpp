#include "engine/core/World.h"

#include "engine/core/Checks.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace eng {

namespace {
World* current = nullptr;

template <class F> void Guarded(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), c->name() + " " + hook);
    } catch (...) {
        Log::Exception("unknown exception", c->name() + " " + hook);
    }
}
} // namespace

World::World() {
    previous = current;
    current = this;
    auto persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent->persistent = true;
    persistentScene = persistent.get();
    scenes.push_back(std::move(persistent));
    activeScene = CreateScene("Main");
}

World::~World() {
    World* saved = current;
    current = this;
    frameRunning = false;
    Clear();
    FreeGraveyard();
    current = saved == this ? previous : saved;
}

World* World::Current() {
    return current;
}

World& World::Get() {
    if (!current) {
        // A process that never made a world gets one that lives for the rest of the run.
        static World* fallback = new World();
        (void)fallback;
    }
    return *current;
}

void World::SetActiveScene(Scene* scene) {
    if (scene)
        activeScene = scene;
}

Scene* World::FindScene(const std::string& name) const {
    for (auto& s : scenes)
        if (s->Name() == name)
            return s.get();
    return nullptr;
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    out.reserve(scenes.size());
    // Loaded scenes first, in load order; the surviving scene last, as a search order.
    for (auto& s : scenes)
        if (!s->persistent)
            out.push_back(s.get());
    out.push_back(persistentScene);
    return out;
}

Scene* World::CreateScene(const std::string& name) {
    scenes.push_back(std::make_unique<Scene>(name));
    return scenes.back().get();
}

Scene* World::LoadScene(const std::string& name, bool additive) {
    ENG_CHECK_MAIN_THREAD("World::LoadScene", nullptr);
    ENG_CHECK(!flushing || additive, "unloading the scenes from inside the destroy flush", "World::LoadScene",
              nullptr);
    if (!additive) {
        std::vector<Scene*> old;
        for (auto& s : scenes)
            if (!s->persistent)
                old.push_back(s.get());
        Scene* fresh = CreateScene(name.empty() ? "Empty" : name);
        activeScene = fresh;
        for (Scene* s : old)
            UnloadScene(s);
        if (name.empty())
            return fresh;
        if (!sceneLoader || !sceneLoader(*fresh, name)) {
            Log::Error("Scene '" + name + "' could not be loaded");
            return nullptr;
        }
        return fresh;
    }
    Scene* scene = CreateScene(name);
    Scene* savedActive = activeScene;
    activeScene = scene;
    bool ok = name.empty() || (sceneLoader && sceneLoader(*scene, name));
    activeScene = savedActive;
    if (!ok) {
        Log::Error("Scene '" + name + "' could not be loaded");
        UnloadScene(scene);
        return nullptr;
    }
    return scene;
}

void World::UnloadScene(Scene* scene) {
    ENG_CHECK_MAIN_THREAD("World::UnloadScene");
    ENG_CHECK(!flushing, "unloading a scene from inside the destroy flush", "World::UnloadScene");
    if (!scene || scene->persistent)
        return;
    DestroyRoots(scene);
    if (activeScene == scene) {
        activeScene = nullptr;
        for (auto& s : scenes)
            if (!s->persistent && s.get() != scene)
                activeScene = s.get();
    }
    std::erase_if(scenes, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    if (!activeScene)
        activeScene = CreateScene("Main");
}

namespace {
GameObject* FindActiveByName(GameObject* g, const std::string& name) {
    if (!g->activeInHierarchy())
        return nullptr;
    if (g->name == name)
        return g;
    for (auto& child : g->children())
        if (GameObject* found = FindActiveByName(child.get(), name))
            return found;
    return nullptr;
}
} // namespace

GameObject* World::Find(const std::string& path) const {
    size_t slash = path.find('/');
    if (slash == std::string::npos) {
        // A plain name: the first active object of that name anywhere, scene after scene, depth first.
        for (Scene* s : Scenes())
            for (auto& root : s->Roots())
                if (GameObject* found = FindActiveByName(root.get(), path))
                    return found;
        return nullptr;
    }
    // A path: its first name is a root's ("/Canvas/btnPlay" reads the same).
    size_t start = slash == 0 ? 1 : 0;
    slash = path.find('/', start);
    std::string rootName = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    for (Scene* s : Scenes())
        for (auto& root : s->Roots()) {
            if (!root->activeInHierarchy() || root->name != rootName)
                continue;
            if (slash == std::string::npos)
                return root.get();
            if (Transform* t = root->transform()->Find(path.substr(slash + 1));
                t && t->gameObject()->activeInHierarchy())
                return t->gameObject();
        }
    return nullptr;
}

void World::WakeTree(GameObject* root) {
    if (!root)
        return;
    KeepAlive keep(this);
    Handle<GameObject> self(root);
    if (!root->isActiveInHierarchy || root->destroying)
        return;
    // Snapshots, since hooks may add or remove components and children; what they add is woken by the
    // call that adds it.
    std::vector<Handle<Component>> comps;
    comps.reserve(root->componentList.size());
    for (auto& c : root->componentList)
        comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.Get();
        if (!c || c->destroyed || !self || !root->isActiveInHierarchy)
            continue;
        if (!c->awoken) {
            c->awoken = true;
            Guarded(c, "Awake", [c] { c->Awake(); });
        }
        if (h.Get() && c->enabled() && root->isActiveInHierarchy)
            OnComponentEnabled(c);
    }
    if (!self)
        return;
    std::vector<Handle<GameObject>> kids;
    kids.reserve(root->childObjects.size());
    for (auto& child : root->childObjects)
        kids.emplace_back(child.get());
    for (auto& h : kids)
        if (GameObject* child = h.Get(); child && child->parent == root)
            WakeTree(child);
}

void World::OnComponentEnabled(Component* c) {
    if (c->enabledCalled || c->destroyed)
        return;
    if (c->owner && c->owner->destroying)
        return;
    c->enabledCalled = true;
    c->enabledFrame = frame;
    if (!c->started) {
        c->startIndex = static_cast<int>(pendingStart.size());
        pendingStart.push_back(c);
    } else if (c->receivesUpdates && c->updateIndex < 0) {
        c->updateIndex = static_cast<int>(updateList.size());
        updateList.push_back(c);
    }
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void World::OnComponentDisabled(Component* c) {
    if (!c->enabledCalled)
        return;
    c->enabledCalled = false;
    if (c->updateIndex >= 0) {
        updateList[static_cast<size_t>(c->updateIndex)] = nullptr;
        c->updateIndex = -1;
        updateListDirty = true;
    }
    if (c->startIndex >= 0) {
        // O(1): a frame that creates and destroys thousands of objects must not scan the list each time.
        pendingStart[static_cast<size_t>(c->startIndex)] = nullptr;
        c->startIndex = -1;
        if (++pendingStartHoles > 64 && pendingStartHoles * 2 > pendingStart.size())
            CompactPendingStart();
    }
    CoroutineScheduler::Get().OnOwnerDeactivated(c);
    NotifyDeactivated(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::NotifyDeactivated(Component* c) {
    // By index, so a listener may add listeners while we post.
    for (size_t i = 0; i < componentDeactivatedListeners.size(); ++i)
        componentDeactivatedListeners[i](c);
}

void World::Compact(std::vector<Component*>& list) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->updateIndex = static_cast<int>(i);
}

void World::CompactPendingStart() {
    std::erase(pendingStart, nullptr);
    for (size_t i = 0; i < pendingStart.size(); ++i)
        pendingStart[i]->startIndex = static_cast<int>(i);
    pendingStartHoles = 0;
}

void World::RunStart(long long f) {
    frame = f;
    if (pendingStart.empty())
        return;
    // Only components enabled before this frame start now; those enabled during it wait for the next.
    std::vector<Component*> batch;
    std::vector<Component*> later;
    for (Component* c : pendingStart) {
        if (!c)
            continue;
        if (c->enabledFrame < frame) {
            c->startIndex = -1;
            batch.push_back(c);
        } else {
            c->startIndex = static_cast<int>(later.size());
            later.push_back(c);
        }
    }
    pendingStart = std::move(later);
    pendingStartHoles = 0;
    std::vector<Handle<Component>> handles(batch.begin(), batch.end());
    for (auto& h : handles) {
        Component* c = h.Get();
        if (!c || c->started || !c->enabledCalled || c->destroyed)
            continue;
        c->started = true;
        Guarded(c, "Start", [c] { c->Start(); });
        // Start may have disabled or destroyed it.
        if (h.Get() && c->enabledCalled && c->receivesUpdates && c->updateIndex < 0) {
            c->updateIndex = static_cast<int>(updateList.size());
            updateList.push_back(c);
        }
    }
}

void World::RunHooksInList(std::vector<Component*>& list, void (Component::*hook)()) {
    if (updateListDirty) {
        Compact(list);
        updateListDirty = false;
    }
    // What is added during the pass runs from the next one; removals leave null entries.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c)
            continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), c->name());
        } catch (...) {
            Log::Exception("unknown exception", c->name());
        }
    }
}

void World::RunUpdate() {
    RunHooksInList(updateList, &Component::Update);
}
void World::RunLateUpdate() {
    RunHooksInList(updateList, &Component::LateUpdate);
}

void World::MarkDestroy(GameObject* object) {
    if (!object || object->destroyPending)
        return;
    object->destroyPending = true;
    destroyObjects.emplace_back(object);
}

void World::MarkDestroy(Component* component) {
    if (!component || component->destroyRequested)
        return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Warning("Can't destroy the Transform of '" + component->name() +
                     "'; destroy the object instead");
        return;
    }
    component->destroyRequested = true;
    destroyComponents.emplace_back(component);
}

void World::FlushDestroyed() {
    // A destroy hook's own flush would walk the lists this one is walking.
    ENG_CHECK(!flushing, "a destroy flush started from inside the destroy flush", "World::FlushDestroyed");
    flushing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{flushing};
    // Destroy hooks may mark more; keep going until nothing is left.
    for (int guard = 0; guard < 64 && (!destroyObjects.empty() || !destroyComponents.empty()); ++guard) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& h : comps)
            if (Component* c = h.Get())
                DestroyNow(c);
        auto objs = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& h : objs)
            if (GameObject* g = h.Get())
                DestroyNow(g);
    }
}

void World::CollectTree(GameObject* object, std::vector<Handle<GameObject>>& out) {
    object->destroying = true;
    object->destroyPending = true;
    out.emplace_back(object);
    for (auto& child : object->childObjects)
        CollectTree(child.get(), out);
}

void World::DestroyNow(GameObject* object) {
    // A destroy already under way (a destroy hook destroying its own object or a child) finishes by itself.
    if (!object || object->destroying)
        return;
    DestroyScope scope(*this);
    Handle<GameObject> self(object);
    std::vector<Handle<GameObject>> tree;
    CollectTree(object, tree);
    std::vector<Handle<Component>> comps;
    for (auto& g : tree)
        if (GameObject* go = g.Get())
            for (auto& c : go->componentList)
                comps.emplace_back(c.get());
    // First every OnDisable, then every OnDestroy, each parents first: a destroy hook still finds the rest
    // of the tree in place, though no longer enabled.
    for (auto& h : comps)
        if (Component* c = h.Get(); c && !c->destroyed)
            OnComponentDisabled(c);
    for (auto& h : comps) {
        Component* c = h.Get();
        if (!c || c->destroyed)
            continue;
        c->destroyed = true;
        CoroutineScheduler::Get().StopAll(c);
        NotifyDeactivated(c);
        if (c->awoken)
            Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    if (!self)
        return;
    std::unique_ptr<GameObject> owned;
    if (GameObject* p = object->parent) {
        owned = p->DetachChild(object);
    } else if (Scene* s = object->ownerScene) {
        for (auto it = s->roots.begin(); it != s->roots.end(); ++it)
            if (it->get() == object) {
                owned = std::move(*it);
                s->roots.erase(it);
                break;
            }
    }
    scope.Bury(std::move(owned));
}

World::DestroyScope::DestroyScope(World& w) : world(w) {
    ++world.destroyDepth;
}

World::DestroyScope::~DestroyScope() {
    if (--world.destroyDepth > 0 || world.frameRunning)
        return;
    world.FreeGraveyard();
}

World::KeepAlive::KeepAlive(World* w) : world(w) {
    if (world)
        ++world->destroyDepth;
}

World::KeepAlive::~KeepAlive() {
    if (!world || --world->destroyDepth > 0 || world->frameRunning)
        return;
    world->FreeGraveyard();
}

void World::FreeGraveyard() {
    // Destructors may destroy more; go on until nothing is left.
    while (!graveyard.empty()) {
        auto dead = std::move(graveyard);
        graveyard.clear();
        dead.clear();
    }
}

namespace {
// Takes a destroyed tree out of reach: handles read null and it counts as inactive from now on, though
// its memory may live a little longer.
void Retire(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        for (auto& child : go->children())
            Retire(child.get());
        for (auto& c : go->components())
            c->Retire();
    }
    object->Retire();
}
} // namespace

void World::DestroyScope::Bury(std::unique_ptr<Object> object) {
    if (!object)
        return;
    Retire(object.get());
    if (auto* go = dynamic_cast<GameObject*>(object.get()))
        go->MarkGone();
    // A hook further up the stack may belong to this object or one of its children (a destroy hook, or any
    // hook of the running frame that destroyed its own object at once): the memory is kept until the
    // outermost destroy returns, or until the frame ends when one is running, and freed in burial order.
    world.graveyard.push_back(std::move(object));
}

void World::SetFrameRunning(bool running) {
    frameRunning = running;
    if (!running && destroyDepth == 0)
        FreeGraveyard();
}

void World::DestroyNow(Component* component) {
    if (!component || component->destroyed)
        return;
    if (dynamic_cast<Transform*>(component))
        return;
    // A component of an object being destroyed goes with its object.
    if (component->owner && component->owner->destroying)
        return;
    DestroyScope scope(*this);
    Handle<Component> self(component);
    OnComponentDisabled(component);
    component->destroyed = true;
    CoroutineScheduler::Get().StopAll(component);
    NotifyDeactivated(component);
    if (component->awoken)
        Guarded(component, "OnDestroy", [component] { component->OnDestroy(); });
    if (!self)
        return;
    if (GameObject* g = component->gameObject())
        scope.Bury(g->DetachComponent(component));
}

void World::DestroyRoots(Scene* scene) {
    // Last root first; hooks may add roots meanwhile, so go on until the scene is empty. A root whose destroy
    // is already under way further up the stack is left to it.
    for (int guard = 0; guard < 64 && !scene->roots.empty(); ++guard) {
        std::vector<Handle<GameObject>> roots;
        for (auto it = scene->roots.rbegin(); it != scene->roots.rend(); ++it)
            roots.emplace_back(it->get());
        for (auto& h : roots)
            if (GameObject* g = h.Get())
                DestroyNow(g);
    }
}

void World::ApplicationPause(bool paused) {
    KeepAlive keep(this);
    auto all = FindObjectsOfType<Component>(false);
    std::vector<Handle<Component>> handles(all.begin(), all.end());
    for (auto& h : handles)
        if (Component* c = h.Get(); c && c->enabled())
            Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void World::ApplicationQuit() {
    KeepAlive keep(this);
    auto all = FindObjectsOfType<Component>(false);
    std::vector<Handle<Component>> handles(all.begin(), all.end());
    for (auto& h : handles)
        if (Component* c = h.Get(); c && c->enabled())
            Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

void World::Clear() {
    ENG_CHECK(!flushing, "clearing the world from inside the destroy flush", "World::Clear");
    for (auto& s : scenes)
        DestroyRoots(s.get());
    destroyObjects.clear();
    destroyComponents.clear();
    pendingStart.clear();
    pendingStartHoles = 0;
    updateList.clear();
}

} // namespace eng
