#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "game/Scripts/Global/MonoSingleton.h"
#include "game/Scripts/UI/QorController.h"

#include <mutex>

/// Gives a screen controller one shared instance, reached as ScreenHome::Instance().
///
/// Instance() returns the stored instance; when it is missing or destroyed it takes the first active T in
/// the loaded scenes, else makes a new object named after T with a T on it, and marks the object to survive
/// scene changes. A controller registers itself when it is created, so reading Instance() while its cached
/// screen is deactivated finds it instead of making a second controller.
template <typename T> class QorSingleton : public QorController {
public:
    QorSingleton() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance.Get())
            _instance = static_cast<QorController*>(this);
    }

    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        T* found = dynamic_cast<T*>(_instance.Get());
        if (!found) {
            if (eng::World* world = eng::World::Current())
                found = world->FindObjectOfType<T>(false);
            if (!found) {
                eng::GameObject* object = eng::GameObject::Create(TypeShortName<T>());
                found = object->AddComponent<T>();
            }
            _instance = static_cast<QorController*>(found);
        }
        found->gameObject()->MarkSurvivesSceneChanges();
        return found;
    }

private:
    static inline eng::Handle<QorController> _instance;
    // Recursive: T's creation hook may read Instance() while the new component is being added.
    static inline std::recursive_mutex _lock;
};
