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
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* s : Scenes())
            for (auto& root : s->Roots())
                if (T* t = root->GetComponentInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : Scenes())
            for (auto& root : s->Roots()) {
                auto part = root->GetComponentsInChildren<T>(includeInactive);
                out.insert(out.end(), part.begin(), part.end());
            }
        return out;
    }
    /// An active object: by plain name anywhere in the loaded scenes (depth first), or by a path whose first
    /// name is a root's ("Canvas/btnPlay"). Null when none is active.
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

    /// Runs the creation hooks of a tree that was just built and adopted (an instantiated prefab or copy, a
    /// loaded scene root): for each object active in the hierarchy, parents first, each component's Awake and
    /// then its OnEnable when enabled, in component order.
    void WakeTree(GameObject* root);
    void OnComponentEnabled(Component* c);
    void OnComponentDisabled(Component* c);
    void MarkDestroy(GameObject* object);
    void MarkDestroy(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    long long CurrentFrame() const { return frame; }
    /// Set by the frame loop around a frame. While a frame runs, objects destroyed at once are out of reach
    /// (handles null) but their memory is kept until the frame ends, so a hook that destroys its own
    /// object at once never runs on freed memory.
    void SetFrameRunning(bool running);
    bool FrameRunning() const { return frameRunning; }

    /// Held by every call that runs hooks (AddComponent, SetActive, SetEnabled, instantiation, application
    /// events): objects destroyed at once meanwhile keep their memory until the outermost such call, or
    /// destroy, has returned, outside a frame as inside one (where the frame's end frees them). So a hook
    /// that destroys its own object never leaves its caller walking freed memory. A null world holds nothing.
    class KeepAlive {
    public:
        explicit KeepAlive(World* w);
        ~KeepAlive();
        KeepAlive(const KeepAlive&) = delete;
        KeepAlive& operator=(const KeepAlive&) = delete;

    private:
        World* world;
    };
    void SetCurrentFrame(long long f) { frame = f; }

    /// Called for every component that stops being active and enabled, and before it is destroyed
    /// (coroutines and timers owned by it stop here).
    std::vector<std::function<void(Component*)>> componentDeactivatedListeners;

    std::size_t UpdateListSize() const { return updateList.size(); }

private:
    void RunHooksInList(std::vector<Component*>& list, void (Component::*hook)());
    void Compact(std::vector<Component*>& list);
    // Counts nested destroys; memory freed inside a destroy hook waits for the outermost one.
    class DestroyScope {
    public:
        explicit DestroyScope(World& w);
        ~DestroyScope();
        DestroyScope(const DestroyScope&) = delete;
        DestroyScope& operator=(const DestroyScope&) = delete;
        void Bury(std::unique_ptr<Object> object);

    private:
        World& world;
    };
    void CollectTree(GameObject* object, std::vector<Handle<GameObject>>& out);
    void NotifyDeactivated(Component* c);
    void DestroyRoots(Scene* scene);

    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
    Scene* persistentScene = nullptr;
    SceneLoader sceneLoader;
    World* previous = nullptr;
    long long frame = 0;

    void CompactPendingStart();
    std::vector<Component*> pendingStart;
    size_t pendingStartHoles = 0;
    std::vector<Component*> updateList;
    bool updateListDirty = false;
    void FreeGraveyard();
    int destroyDepth = 0;
    bool frameRunning = false;
    /// The destroy flush is under way.
    bool flushing = false;
    std::vector<std::unique_ptr<Object>> graveyard;
    std::vector<Handle<GameObject>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
};

} // namespace eng
