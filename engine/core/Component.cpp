/*
 * Holds the members of Component that need the full GameObject, World and scheduler types.
 * Enabling changes the flag and then tells the current world, while coroutines go to the one
 * shared scheduler, with this component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Checks.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const {
    return owner ? owner->transform() : nullptr;
}

const std::string& Component::name() const {
    // Gives a component without an owner something that outlives the call to return by reference.
    static const std::string none;
    return owner ? owner->name : none;
}

bool Component::isActiveAndEnabled() const {
    return isEnabled && owner && owner->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    ENG_CHECK_MAIN_THREAD("Component::SetEnabled");
    if (isEnabled == value)
        return;
    isEnabled = value;
    // On an inactive or destroyed object only the flag changes and the world is not told.
    if (!owner || !owner->activeInHierarchy() || destroyed)
        return;
    World* world = World::Current();
    if (!world)
        return;
    World::KeepAlive keep(world);
    if (value) {
        world->OnComponentEnabled(this);
    } else {
        world->OnComponentDisabled(this);
    }
}

CoroutineHandle Component::StartCoroutine(Routine routine) {
    ENG_CHECK_MAIN_THREAD("Component::StartCoroutine", CoroutineHandle());
    return CoroutineScheduler::Get().Start(this, std::move(routine));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    CoroutineScheduler::Get().Stop(handle);
}

void Component::StopAllCoroutines() {
    CoroutineScheduler::Get().StopAll(this);
}

} // namespace eng
