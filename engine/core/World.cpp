#include "engine/core/World.h"

#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace eng {

namespace {
World* current = nullptr;

template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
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
    Clear();
    current = saved == this ? previous : saved;
}

World* World::Current() { return current; }

World& World::Get() {
    if (!current) {
        // A process that never made a world gets one that lives for the rest of the run.
        static World* fallback = new World();
        (void)fallback;
    }
    return *current;
}

void World::SetActiveScene(Scene* scene) {
    if (scene) activeScene = scene;
}

Scene* World::FindScene(const std::string& name) const {
    for (auto& s : scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> out;
    out.reserve(scenes.size());
    // Loaded scenes first, in load order; the surviving scene last, as a search order.
    for (auto& s : scenes)
        if (!s->persistent) out.push_back(s.get());
    out.push_back(persistentScene);
    return out;
}

Scene* World::CreateScene(const std::string& name) {
    scenes.push_back(std::make_unique<Scene>(name));
    return scenes.back().get();
}

Scene* World::LoadScene(const std::string& name, bool additive) {
    if (!additive) {
        std::vector<Scene*> old;
        for (auto& s : scenes)
            if (!s->persistent) old.push_back(s.get());
        Scene* fresh = CreateScene(name.empty() ? "Empty" : name);
        activeScene = fresh;
        for (Scene* s : old) UnloadScene(s);
        if (name.empty()) return fresh;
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
    if (!scene || scene->persistent) return;
    while (!scene->roots.empty()) DestroyNow(scene->roots.back().get());
    if (activeScene == scene) {
        activeScene = nullptr;
        for (auto& s : scenes)
            if (!s->persistent && s.get() != scene) activeScene = s.get();
    }
    std::erase_if(scenes, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    if (!activeScene) activeScene = CreateScene("Main");
}

GameObject* World::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (Scene* s : Scenes())
        for (auto& root : s->Roots()) {
            if (!root->activeInHierarchy() || root->name != rootName) continue;
            if (slash == std::string::npos) return root.get();
            if (Transform* t = root->transform()->Find(path.substr(slash + 1));
                t && t->gameObject()->activeInHierarchy())
                return t->gameObject();
        }
    return nullptr;
}

void World::OnComponentEnabled(Component* c) {
    if (c->enabledCalled || c->destroyed) return;
    c->enabledCalled = true;
    c->enabledFrame = frame;
    if (!c->started) {
        pendingStart.push_back(c);
    } else if (c->receivesUpdates && c->updateIndex < 0) {
        c->updateIndex = static_cast<int>(updateList.size());
        updateList.push_back(c);
    }
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void World::OnComponentDisabled(Component* c) {
    if (!c->enabledCalled) return;
    c->enabledCalled = false;
    if (c->updateIndex >= 0) {
        updateList[static_cast<size_t>(c->updateIndex)] = nullptr;
        c->updateIndex = -1;
        updateListDirty = true;
    }
    std::replace(pendingStart.begin(), pendingStart.end(), c, static_cast<Component*>(nullptr));
    CoroutineScheduler::Get().OnOwnerDeactivated(c);
    for (auto& listener : componentDeactivatedListeners) listener(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::Compact(std::vector<Component*>& list) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->updateIndex = static_cast<int>(i);
}

void World::RunStart(long long f) {
    frame = f;
    if (pendingStart.empty()) return;
    // Only components enabled before this frame start now; those enabled during it wait for the next.
    std::vector<Component*> batch;
    std::vector<Component*> later;
    for (Component* c : pendingStart) {
        if (!c) continue;
        if (c->enabledFrame < frame)
            batch.push_back(c);
        else
            later.push_back(c);
    }
    pendingStart = std::move(later);
    std::vector<Handle<Component>> handles(batch.begin(), batch.end());
    for (auto& h : handles) {
        Component* c = h.Get();
        if (!c || c->started || !c->enabledCalled || c->destroyed) continue;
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
        if (!c) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), c->name());
        } catch (...) {
            Log::Exception("unknown exception", c->name());
        }
    }
}

void World::RunUpdate() { RunHooksInList(updateList, &Component::Update); }
void World::RunLateUpdate() { RunHooksInList(updateList, &Component::LateUpdate); }

void World::MarkDestroy(GameObject* object) {
    if (!object || object->destroyPending) return;
    object->destroyPending = true;
    destroyObjects.emplace_back(object);
}

void World::MarkDestroy(Component* component) {
    if (!component || component->destroyRequested) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Warning("Can't destroy the Transform of '" + component->name() + "'; destroy the object instead");
        return;
    }
    component->destroyRequested = true;
    destroyComponents.emplace_back(component);
}

void World::FlushDestroyed() {
    // Destroy hooks may mark more; keep going until nothing is left.
    for (int guard = 0; guard < 64 && (!destroyObjects.empty() || !destroyComponents.empty()); ++guard) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& h : comps)
            if (Component* c = h.Get()) DestroyNow(c);
        auto objs = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& h : objs)
            if (GameObject* g = h.Get()) DestroyNow(g);
    }
}

void World::DestroyTree(GameObject* object) {
    Handle<GameObject> self(object);
    object->destroyPending = true;
    for (size_t i = 0; i < object->componentList.size(); ++i) {
        Component* c = object->componentList[i].get();
        if (c->destroyed) continue;
        OnComponentDisabled(c);
        if (!self) return;
    }
    for (size_t i = 0; i < object->childObjects.size(); ++i) DestroyTree(object->childObjects[i].get());
    for (size_t i = 0; i < object->componentList.size(); ++i) {
        Component* c = object->componentList[i].get();
        if (c->destroyed) continue;
        c->destroyed = true;
        CoroutineScheduler::Get().StopAll(c);
        for (auto& listener : componentDeactivatedListeners) listener(c);
        if (c->awoken) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
}

void World::DestroyNow(GameObject* object) {
    if (!object) return;
    Handle<GameObject> h(object);
    DestroyTree(object);
    if (!h) return;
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
    owned.reset();
}

void World::DestroyNow(Component* component) {
    if (!component || component->destroyed) return;
    if (dynamic_cast<Transform*>(component)) return;
    OnComponentDisabled(component);
    component->destroyed = true;
    CoroutineScheduler::Get().StopAll(component);
    for (auto& listener : componentDeactivatedListeners) listener(component);
    if (component->awoken) Guarded(component, "OnDestroy", [component] { component->OnDestroy(); });
    if (GameObject* g = component->gameObject()) g->DestroyComponentNow(component);
}

void World::ApplicationPause(bool paused) {
    auto all = FindObjectsOfType<Component>(false);
    std::vector<Handle<Component>> handles(all.begin(), all.end());
    for (auto& h : handles)
        if (Component* c = h.Get(); c && c->enabled())
            Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void World::ApplicationQuit() {
    auto all = FindObjectsOfType<Component>(false);
    std::vector<Handle<Component>> handles(all.begin(), all.end());
    for (auto& h : handles)
        if (Component* c = h.Get(); c && c->enabled()) Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

void World::Clear() {
    for (auto& s : scenes)
        while (!s->roots.empty()) DestroyNow(s->roots.back().get());
    destroyObjects.clear();
    destroyComponents.clear();
    pendingStart.clear();
    updateList.clear();
}

} // namespace eng
