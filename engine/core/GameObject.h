#pragma once

#include "engine/core/Component.h"
#include "engine/core/FastCast.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Scene;
class Prefab;

/// A node of the scene tree: a name, tag, layer, active flag, one transform and an ordered list of
/// components. The scene owns its root objects, each object owns its children and its components.
class GameObject : public Object {
public:
    /// Creates an object in the active scene (or under `parent`). Its components' Awake/OnEnable run as
    /// components are added. `rect` gives it a RectTransform (UI objects).
    static GameObject* Create(const std::string& name, Transform* parent = nullptr, bool rect = false);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    /// Physics and query layer index (0..31); eng::Layers holds their names.
    int layer = 0;

    bool activeSelf() const { return isActiveSelf; }
    bool activeInHierarchy() const { return isActiveInHierarchy; }
    /// Activates or deactivates the object; OnEnable/OnDisable run during this call for every component
    /// whose state changes, parents first.
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    Transform* transform() const { return transformComponent; }
    RectTransform* rectTransform() const;
    Scene* scene() const { return ownerScene; }
    GameObject* parentObject() const { return parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return childObjects; }
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    /// True once Destroy was called (the object stays present until the end-of-frame flush).
    bool destroyRequested() const { return destroyPending; }
    /// True while its destroy hooks run (nothing new starts on it then).
    bool beingDestroyed() const { return destroying; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        // Null when its own Awake or OnEnable destroyed it (or its object) at once.
        return static_cast<T*>(AttachComponent(std::move(owned)));
    }
    /// Adds an already constructed component (used by the prefab loader); runs Awake/OnEnable when active.
    Component* AttachComponent(std::unique_ptr<Component> component, bool runHooks = true);

    template <class T> T* GetComponent() const {
        for (auto& c : componentList)
            if (auto* t = FastCast<T>(c.get()))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : componentList)
            if (auto* t = FastCast<T>(c.get()))
                out.push_back(t);
        return out;
    }
    /// Searches this object and its descendants, depth first (inactive ones only when asked).
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !isActiveInHierarchy)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (auto& child : childObjects)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// Searches this object and its ancestors.
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent)
            if (T* t = g->GetComponent<T>())
                return t;
        return nullptr;
    }

    /// Moves the whole root of this object to the scene that survives screen changes.
    void MarkSurvivesSceneChanges();
    bool survivesSceneChanges() const;

    // Engine internals (World, Transform and the prefab loader use them).

    /// A new object outside every scene, inactive in the hierarchy until adopted; no hooks run while a
    /// tree is built this way.
    static std::unique_ptr<GameObject> CreateDetached(const std::string& name, bool rect = false);
    /// Appends a detached object as the last child of this detached object.
    void AddChildDetached(std::unique_ptr<GameObject> child);
    /// Puts a detached tree under `parent`, else at the root of `scene`, else of the active scene, without
    /// hooks; World::WakeTree then runs its Awake/OnEnable.
    static GameObject* Adopt(std::unique_ptr<GameObject> root, Transform* parent, Scene* scene = nullptr);
    /// Moves the object under `newParent` (null: to the root of its scene) at a sibling index (-1: last).
    /// With `refresh` the active-in-hierarchy change (and its OnEnable/OnDisable) follows at once.
    void SetParentInternal(GameObject* newParent, int index = -1, bool refresh = true);
    void RefreshActiveInHierarchy();
    void SetSceneRecursive(Scene* s);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void DestroyComponentNow(Component* c);
    /// A destroyed tree whose memory is kept a little longer counts as inactive everywhere.
    void MarkGone();
    /// Removes a component from the list and hands it over (World frees it once no hook of it can run).
    std::unique_ptr<Component> DetachComponent(Component* c);

private:
    friend class World;
    friend class Transform;
    friend class PrefabLoader;
    explicit GameObject(std::string n);

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !isActiveInHierarchy)
            return;
        for (auto& c : componentList)
            if (auto* t = FastCast<T>(c.get()))
                out.push_back(t);
        for (auto& child : childObjects)
            child->CollectInChildren<T>(out, includeInactive);
    }
    void ApplyActiveChange(bool wasActive);
    void UpdateHierarchyFlags();

    bool isActiveSelf = true;
    bool isActiveInHierarchy = true;
    bool destroyPending = false;
    bool destroying = false;
    Transform* transformComponent = nullptr;
    GameObject* parent = nullptr;
    Scene* ownerScene = nullptr;
    std::vector<std::unique_ptr<Component>> componentList;
    std::vector<std::unique_ptr<GameObject>> childObjects;
};

template <class T> T* Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner ? owner->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T> T* Component::GetComponentInParent() const {
    return owner ? owner->GetComponentInParent<T>() : nullptr;
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner ? owner->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

/// Marks an object (with its children) or a component for destruction at the end of the frame.
/// Until then it still exists for every test; destroying twice is harmless.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Destroys at once: OnDisable/OnDestroy run during this call and handles read null afterwards.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

/// Copies a live object with its children and components (through the component registry's fields;
/// references inside the copied tree point into the copy, references outside stay as they were; components
/// of unregistered types are left out with a warning). The copy keeps the original's name and, under
/// `parent`, its local pose (or its world pose with `worldPositionStays`). The whole copy is built first;
/// its Awake/OnEnable then run, parents first, before this returns. Null for a null original.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
/// The same, placed at a world position and rotation (degrees).
GameObject* Instantiate(const GameObject* original, Vec2 position, float rotation,
                        Transform* parent = nullptr);
/// Copies the object of a component and returns the copy's component of the same type.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* originalComponent,
                                                        Transform* parent = nullptr) {
    if (!originalComponent)
        return nullptr;
    GameObject* copy = Instantiate(originalComponent->gameObject(), parent, false);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

} // namespace eng
