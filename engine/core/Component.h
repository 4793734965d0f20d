#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace eng {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
class Routine;
class CoroutineHandle;

/// Base of every component. The engine calls the hooks below; derived classes override what they need.
///
/// Hook order (see docs/lifecycle.md): Awake and OnEnable run during the call that creates or activates the
/// object; Start runs once, in the frame after creation, before the first Update; Update and LateUpdate run
/// every frame while active and enabled; OnDisable when it stops being active and enabled; OnDestroy at the
/// end-of-frame flush (or at once for DestroyImmediate).
class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    /// The object's name (components share their object's name).
    const std::string& name() const;

    /// The component's own enabled switch (a disabled component gets no Update and no OnEnable).
    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Starts a coroutine owned by this component: it runs at once up to its first wait and stops when the
    /// owner's object is deactivated or destroyed.
    CoroutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    /// Engine-level hooks (override as needed).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}

    /// False for components whose Update/LateUpdate do nothing, so the frame loop skips them (Transform,
    /// renderers, colliders). Set in the constructor.
    bool receivesUpdates = true;

    // Engine bookkeeping; game code leaves these alone.
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;
    bool destroyRequested = false;
    bool destroyed = false;
    long long enabledFrame = -1;
    int updateIndex = -1;
    int startIndex = -1;
    /// Type tests a module keeps for its per-frame passes (the UI layout's: canvas, group, graphic, clipper,
    /// layout controllers), so they cost no dynamic_cast per frame; 0 until that module first looks.
    mutable unsigned cachedKinds = 0;

private:
    friend class GameObject;
    friend class World;
    friend class PrefabLoader;
    GameObject* owner = nullptr;
    bool isEnabled = true;
};

} // namespace eng
