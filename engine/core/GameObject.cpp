/*
 * Builds, moves, activates and tears down the nodes of the scene tree. Each node is held by one
 * unique_ptr, in its parent's child list or its scene's root list, so a move takes it out of one
 * list and puts it in another. Activity is a cached flag derived from the parent's flag and the
 * node's own one. It is updated in two ways: UpdateHierarchyFlags sets it silently for trees being
 * adopted, while RefreshActiveInHierarchy also runs the hooks. Hooks can change the tree under a
 * running walk, so the walks go over handles.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Checks.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>

namespace eng {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children first, then components (the transform last, since others may read it while going).
    childObjects.clear();
    // Popping from the back fixes the order: both creation functions put the transform in at index
    // 0, while clear() promises no order.
    while (!componentList.empty())
        componentList.pop_back();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent, bool rect) {
    ENG_CHECK_MAIN_THREAD("GameObject::Create", nullptr);
    World& world = World::Get();
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* go = owned.get();
    std::unique_ptr<Transform> t;
    if (rect)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    t->owner = go;
    go->transformComponent = t.get();
    go->componentList.push_back(std::move(t));
    if (parent && parent->gameObject()) {
        GameObject* p = parent->gameObject();
        go->parent = p;
        go->ownerScene = p->ownerScene;
        // The own flag of a new object starts true, so the parent's state is the result. Under an
        // inactive parent, components added later wait for activation before their Awake runs.
        go->isActiveInHierarchy = p->isActiveInHierarchy;
        p->childObjects.push_back(std::move(owned));
    } else {
        Scene* scene = world.ActiveScene();
        go->ownerScene = scene;
        scene->roots.push_back(std::move(owned));
    }
    // The transform was put in the list without AttachComponent, so it is marked here; otherwise a
    // later activation would call Awake on it.
    go->transformComponent->awoken = true;
    return go;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(const std::string& name, bool rect) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    std::unique_ptr<Transform> t;
    if (rect)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    t->owner = owned.get();
    t->awoken = true;
    owned->transformComponent = t.get();
    owned->componentList.push_back(std::move(t));
    // Not in any hierarchy yet: enabling components or children while it is built runs no hooks.
    owned->isActiveInHierarchy = false;
    return owned;
}

void GameObject::AddChildDetached(std::unique_ptr<GameObject> child) {
    if (!child)
        return;
    child->parent = this;
    child->isActiveInHierarchy = false;
    ++child->transformComponent->version; // a new parent: kept world poses below it are stale
    childObjects.push_back(std::move(child));
}

GameObject* GameObject::Adopt(std::unique_ptr<GameObject> root, Transform* parent, Scene* scene) {
    if (!root)
        return nullptr;
    GameObject* go = root.get();
    if (parent && parent->gameObject()) {
        GameObject* p = parent->gameObject();
        go->parent = p;
        go->SetSceneRecursive(p->ownerScene);
        p->childObjects.push_back(std::move(root));
    } else {
        Scene* s = scene ? scene : World::Get().ActiveScene();
        go->parent = nullptr;
        go->SetSceneRecursive(s);
        s->roots.push_back(std::move(root));
    }
    go->transformComponent->version++;
    // Must follow the parent assignment, which the flags are derived from. It also makes the flags
    // agree with the new place before anything wakes, so a later wake-up can rely on them.
    go->UpdateHierarchyFlags();
    return go;
}

// Visits the whole subtree even where a flag stays the same, unlike RefreshActiveInHierarchy,
// because a tree built detached may hold flags that don't follow from its parents.
void GameObject::UpdateHierarchyFlags() {
    bool parentActive = parent ? parent->isActiveInHierarchy : true;
    isActiveInHierarchy = parentActive && isActiveSelf;
    for (auto& child : childObjects)
        child->UpdateHierarchyFlags();
}

RectTransform* GameObject::rectTransform() const {
    return transformComponent && transformComponent->isRectTransform()
               ? static_cast<RectTransform*>(transformComponent)
               : nullptr;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, bool runHooks) {
    ENG_CHECK_MAIN_THREAD("GameObject::AddComponent", nullptr);
    Component* c = component.get();
    c->owner = this;
    componentList.push_back(std::move(component));
    // On an inactive object the component is only stored, with its awoken flag untouched;
    // ApplyActiveChange runs the missing Awake on the first activation.
    if (runHooks && isActiveInHierarchy && !destroying) {
        World& world = World::Get();
        // Awake or OnEnable may destroy the component or this object at once.
        World::KeepAlive keep(&world);
        Handle<Component> self(c);
        if (!c->awoken) {
            // Set before the call, so an Awake that switches its object off and on again is not
            // entered a second time. An Awake that throws is logged, not retried, and the
            // component can still be enabled.
            c->awoken = true;
            try {
                c->Awake();
            } catch (const std::exception& e) {
                Log::Exception(e.what(), name + " Awake");
            } catch (...) {
                Log::Exception("unknown exception", name + " Awake");
            }
        }
        // Everything is tested again because Awake may have destroyed or disabled the component or
        // deactivated the object. The handle comes first, since c may only be read while it
        // resolves.
        if (self && c->enabled() && isActiveInHierarchy && !c->destroyed)
            world.OnComponentEnabled(c);
        // Destroyed by its own hooks: nothing to hand back.
        if (!self)
            return nullptr;
    }
    return c;
}

void GameObject::SetActive(bool value) {
    ENG_CHECK_MAIN_THREAD("GameObject::SetActive");
    if (isActiveSelf == value)
        return;
    isActiveSelf = value;
    // The hooks may destroy this object or its parent at once while the walk goes on.
    World::KeepAlive keep(World::Current());
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    bool parentActive = parent ? parent->isActiveInHierarchy : true;
    bool now = parentActive && isActiveSelf;
    // Children depend on this object only through this flag, so an unchanged value ends the walk
    // for the whole subtree. For example, SetActive(true) under an inactive parent gives false &&
    // true = false: only the own flag changes, and the hooks wait until the parent is activated.
    if (now == isActiveInHierarchy) {
        return;
    }
    bool was = isActiveInHierarchy;
    // Stored before any hook runs, so hooks and the children's own refresh read the new state.
    isActiveInHierarchy = now;
    ApplyActiveChange(was);
}

void GameObject::ApplyActiveChange(bool wasActive) {
    World& world = World::Get();
    // Copy, since hooks may add or remove components and children.
    std::vector<Handle<Component>> comps;
    comps.reserve(componentList.size());
    for (auto& c : componentList)
        comps.emplace_back(c.get());
    if (isActiveInHierarchy && !wasActive) {
        for (auto& h : comps) {
            Component* c = h.Get();
            // The object's flag is read again for each component, as a hook of an earlier one may
            // have deactivated the object; the remaining ones are then left alone.
            if (!c || c->destroyed || !isActiveInHierarchy)
                continue;
            if (!c->awoken) {
                c->awoken = true;
                try {
                    c->Awake();
                } catch (const std::exception& e) {
                    Log::Exception(e.what(), name + " Awake");
                } catch (...) {
                    Log::Exception("unknown exception", name + " Awake");
                }
            }
            if (c->enabled() && isActiveInHierarchy)
                world.OnComponentEnabled(c);
        }
    } else if (!isActiveInHierarchy && wasActive) {
        for (auto& h : comps)
            if (Component* c = h.Get())
                world.OnComponentDisabled(c);
    }
    // Gathered after the component hooks, so children they added are included and ones they
    // removed are not.
    std::vector<Handle<GameObject>> kids;
    kids.reserve(childObjects.size());
    for (auto& child : childObjects)
        kids.emplace_back(child.get());
    // A hook of one child may destroy a sibling or move it elsewhere. The handle catches the first
    // case and the parent test the second.
    for (auto& h : kids)
        if (GameObject* child = h.Get(); child && child->parent == this)
            child->RefreshActiveInHierarchy();
}

void GameObject::SetSceneRecursive(Scene* s) {
    ownerScene = s;
    for (auto& child : childObjects)
        child->SetSceneRecursive(s);
}

// Hands ownership to the caller: the child is freed if the result is dropped. Its scene pointer
// and active flags keep their old values until the caller updates them.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = childObjects.begin(); it != childObjects.end(); ++it)
        if (it->get() == child) {
            auto owned = std::move(*it);
            childObjects.erase(it);
            owned->parent = nullptr;
            ++owned->transformComponent->version;
            return owned;
        }
    return nullptr;
}

namespace {
// Returns null for an object with neither parent nor scene, such as one fresh from CreateDetached,
// whose owner is the caller's own unique_ptr.
std::unique_ptr<GameObject> DetachFromOwner(GameObject* go) {
    if (GameObject* p = go->parentObject())
        return p->DetachChild(go);
    Scene* s = go->scene();
    if (!s)
        return nullptr;
    auto& roots = const_cast<std::vector<std::unique_ptr<GameObject>>&>(s->Roots());
    for (auto it = roots.begin(); it != roots.end(); ++it)
        if (it->get() == go) {
            auto owned = std::move(*it);
            roots.erase(it);
            return owned;
        }
    return nullptr;
}
} // namespace

void GameObject::SetParentInternal(GameObject* newParent, int index, bool refresh) {
    // Holds the object alive between the two lists. If no list owned it, nothing has been changed
    // yet and the call ends.
    auto owned = DetachFromOwner(this);
    if (!owned)
        return;
    parent = newParent;
    std::vector<std::unique_ptr<GameObject>>* list;
    if (newParent) {
        list = &newParent->childObjects;
        SetSceneRecursive(newParent->ownerScene);
    } else {
        list = &const_cast<std::vector<std::unique_ptr<GameObject>>&>(ownerScene->Roots());
    }
    // The index counts the siblings without this object, which has already been taken out. Moving
    // A to index 2 in A, B, C leaves B, C with size 2, so A is appended, giving B, C, A.
    if (index < 0 || index >= static_cast<int>(list->size()))
        list->push_back(std::move(owned));
    else
        list->insert(list->begin() + index, std::move(owned));
    transformComponent->version++;
    // Without the refresh, the active flags still reflect the old parent when this returns, and
    // bringing them up to date is left to the caller.
    if (refresh)
        RefreshActiveInHierarchy();
}

void GameObject::MarkSurvivesSceneChanges() {
    GameObject* root = this;
    // Scenes own only root objects, so a nested object can't change scene alone; its topmost
    // ancestor moves with everything below it.
    while (root->parent)
        root = root->parent;
    World& world = World::Get();
    Scene* persistent = world.PersistentScene();
    if (root->ownerScene == persistent)
        return;
    auto owned = DetachFromOwner(root);
    if (!owned)
        return;
    root->SetSceneRecursive(persistent);
    const_cast<std::vector<std::unique_ptr<GameObject>>&>(persistent->Roots()).push_back(std::move(owned));
}

bool GameObject::survivesSceneChanges() const {
    return ownerScene && ownerScene->IsPersistent();
}

// The component keeps its owner pointer, so it can still reach this object after leaving the list.
std::unique_ptr<Component> GameObject::DetachComponent(Component* c) {
    for (auto it = componentList.begin(); it != componentList.end(); ++it)
        if (it->get() == c) {
            auto owned = std::move(*it);
            componentList.erase(it);
            return owned;
        }
    return nullptr;
}

// Sets the flags directly and so runs no hooks. The destroying flag also keeps AttachComponent
// from starting hooks on components added from here on.
void GameObject::MarkGone() {
    isActiveInHierarchy = false;
    destroying = true;
    destroyPending = true;
    for (auto& child : childObjects)
        child->MarkGone();
}

void GameObject::DestroyComponentNow(Component* c) {
    for (auto it = componentList.begin(); it != componentList.end(); ++it)
        if (it->get() == c) {
            // Moved out first, so the component's destructor runs when this local goes out of
            // scope, after the list has already been closed up.
            auto owned = std::move(*it);
            componentList.erase(it);
            return;
        }
}

void Destroy(GameObject* object) {
    ENG_CHECK_MAIN_THREAD("Destroy");
    if (object)
        World::Get().MarkDestroy(object);
}
void Destroy(Component* component) {
    ENG_CHECK_MAIN_THREAD("Destroy");
    if (component)
        World::Get().MarkDestroy(component);
}
void DestroyImmediate(GameObject* object) {
    ENG_CHECK_MAIN_THREAD("DestroyImmediate");
    if (object)
        World::Get().DestroyNow(object);
}
void DestroyImmediate(Component* component) {
    ENG_CHECK_MAIN_THREAD("DestroyImmediate");
    if (component)
        World::Get().DestroyNow(component);
}

} // namespace eng
