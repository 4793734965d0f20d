#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

#include <mutex>
#include <string>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

/// The short name of a type as the game shows it ("GlobalFunction", "DataPersistenceManager").
template <typename T> std::string TypeShortName() {
    std::string name = typeid(T).name();
#if defined(__GNUG__)
    int status = 0;
    if (char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        if (status == 0)
            name = demangled;
        std::free(demangled);
    }
#endif
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

/// Base of the game's manager components (GameController, GlobalFunction, DataPersistenceManager).
///
/// Instance() returns the live instance; when there is none (or it was destroyed) it takes the first
/// one on an active object of the loaded scenes, else makes a new object named after the type with a
/// new T on it. The object so found or made is marked to survive scene changes. Derive as
/// `class GlobalFunction : public MonoSingleton<GlobalFunction>`.
template <typename T> class MonoSingleton : public eng::Component {
public:
    static T* Instance() {
        // The live instance is read as HasInstance() reads it; only finding or making one takes the lock.
        if (T* live = _instance.Get()) [[likely]]
            return live;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* live = _instance.Get())
            return live;

        T* found = nullptr;
        if (eng::World* world = eng::World::Current())
            found = world->FindObjectOfType<T>(false);
        if (!found) {
            eng::GameObject* object = eng::GameObject::Create(TypeShortName<T>());
            found = object->AddComponent<T>();
        }
        _instance = found;
        found->gameObject()->MarkSurvivesSceneChanges();
        return found;
    }

    /// True when a live instance has been resolved (does not create one).
    static bool HasInstance() { return _instance.Get() != nullptr; }

private:
    static inline eng::Handle<T> _instance;
    // Recursive: T's Awake may itself ask for Instance() while the new component is being added.
    static inline std::recursive_mutex _lock;
};
