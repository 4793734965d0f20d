#pragma once

#include "engine/core/Checks.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <type_traits>

namespace eng {

/// A weak reference to a game object or component. It reads as null once the target is destroyed
/// (after the end-of-frame flush, or at once for DestroyImmediate). Check it on every use.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) {
        Reset(other.Get());
    }

    Handle& operator=(T* target) {
        Reset(target);
        return *this;
    }
    Handle& operator=(std::nullptr_t) {
        slot = 0;
        generation = 0;
        return *this;
    }

    /// The live target or null.
    T* Get() const {
        Object* o = Object::Resolve(slot, generation);
        return o ? static_cast<T*>(o) : nullptr;
    }
    /// A null handle dereferenced fails a check (null comes back in release builds).
    T* operator->() const {
        T* target = Get();
        ENG_CHECK(target, "a null handle dereferenced", "Handle::operator->", nullptr);
        return target;
    }
    T& operator*() const {
        T* target = Get();
        if (!target) [[unlikely]]
            checks::Fail("a null handle dereferenced", "Handle::operator*");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return Get() != nullptr; }
    template <class U> bool operator==(const Handle<U>& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    void Reset(T* target) {
        if (target) {
            const Object* o = target;
            slot = o->Slot();
            generation = o->Generation();
        } else {
            slot = 0;
            generation = 0;
        }
    }

private:
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

} // namespace eng
