#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// The loaded scenes and the per-frame lists of components. One world is current at a time
/// (World::Current()); tests make their own.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    static World& Get();

    /// The scene new root objects go to.
    Scene* ActiveScene() const { return activeScene; }
    void SetActiveScene(Scene* scene);
    Scene* PersistentScene() const { return persistentScene; }
    Scene* FindScene(const std::string& name) const;
    std::vector<Scene*> Scenes() const;

    /// Creates an empty scene with this name (additively) and returns it.
    Scene* CreateScene(const std::string& name);
    /// Loads a scene by name from content through the registered scene loader. `additive` keeps the
    /// scenes that are loaded; otherwise every object not marked to survive is unloaded first.
    /// An empty name loads the empty scene. Returns the scene, or null when the loader fails.
    Scene* LoadScene(const std::string& name, bool additive = false);
    /// Destroys every object of the scene at once and removes the scene.
    void UnloadScene(Scene* scene);
    using SceneLoader = std::function<bool(Scene& into, const std::string& name)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader = std::move(loader); }

    /// The first component of type T on an active object in the loaded scenes (inactive ones when asked).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* s : Scenes())
            for (auto& root : s->Roots())
                if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : Scenes())
            for (auto& root : s->Roots()) {
                auto part = root->GetComponentsInChildren<T>(includeInactive);
                out.insert(out.end(), part.begin(), part.end());
            }
        return out;
    }
    /// An active object by name ("Canvas/btnPlay" paths are resolved from a root).
    GameObject* Find(const std::string& path) const;

    // Frame work, called by the frame loop in its order.
    void RunStart(long long frame);
    void RunUpdate();
    void RunLateUpdate();
    /// Destroys everything marked during the frame (repeats while destroy hooks mark more).
    void FlushDestroyed();
    void ApplicationPause(bool paused);
    void ApplicationQuit();
    /// Destroys every object of every scene at once (used at shutdown and by tests).
    void Clear();

    // Lifecycle plumbing for GameObject and Component.
    void OnComponentEnabled(Component* c);
    void OnComponentDisabled(Component* c);
    void MarkDestroy(GameObject* object);
    void MarkDestroy(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    long long CurrentFrame() const { return frame; }
    void SetCurrentFrame(long long f) { frame = f; }

    /// Called for every component that stops being active and enabled, and before it is destroyed
    /// (coroutines and timers owned by it stop here).
    std::vector<std::function<void(Component*)>> componentDeactivatedListeners;

    std::size_t UpdateListSize() const { return updateList.size(); }

private:
    void RunHooksInList(std::vector<Component*>& list, void (Component::*hook)());
    void Compact(std::vector<Component*>& list);
    void DestroyTree(GameObject* object);

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    SceneLoader sceneLoader;
    World* previous = nullptr;
    long long frame = 0;

    std::vector<Component*> pendingStart;
    std::vector<Component*> updateList;
    bool updateListDirty = false;
    std::vector<Handle<GameObject>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
};

} // namespace eng
