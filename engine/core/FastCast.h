#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace eng {

namespace detail {

/// The answers to "is an object of this dynamic type a T?" for one T, kept per thread: a small table keyed
/// by the address of the type's type_info. Zero-initialised, so a thread_local of it needs no guard.
struct CastAnswers {
    static constexpr std::size_t kSlots = 64;
    /// Beyond this many types the table stops learning (the cast is then asked every time).
    static constexpr std::size_t kMaxKept = 48;

    const std::type_info* types[kSlots];
    unsigned char answers[kSlots];
    std::size_t kept;

    static std::size_t SlotOf(const std::type_info* type) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >>
                                        58);
    }
    /// 1 or 0 when known, -1 when not.
    int Find(const std::type_info* type) const {
        for (std::size_t i = SlotOf(type);; i = (i + 1) % kSlots) {
            if (types[i] == type)
                return answers[i];
            if (!types[i])
                return -1;
        }
    }
    void Keep(const std::type_info* type, bool answer) {
        if (kept >= kMaxKept)
            return;
        std::size_t i = SlotOf(type);
        while (types[i])
            i = (i + 1) % kSlots;
        types[i] = type;
        answers[i] = answer ? 1 : 0;
        ++kept;
    }
};

} // namespace detail

/// dynamic_cast<T*>(object) without walking the type hierarchy (and comparing type names) every time: the
/// answer for each dynamic type is kept after its first test. For the per-frame type tests of components
/// and table rows. Casts to a type that is not derived from From (cross casts) are plain dynamic_casts.
template <class T, class From> T* FastCast(From* object) {
    using Base = std::remove_const_t<From>;
    using Target = std::remove_const_t<T>;
    static_assert(std::is_polymorphic_v<Base>, "FastCast needs a polymorphic source type");
    static_assert(std::is_const_v<T> || !std::is_const_v<From>, "FastCast cannot cast const away");
    if (!object)
        return nullptr;
    if constexpr (!std::is_base_of_v<Base, Target> || std::is_same_v<Base, Target>) {
        return dynamic_cast<T*>(object);
    } else {
        thread_local detail::CastAnswers known;
        const std::type_info* type = &typeid(*object);
        int answer = known.Find(type);
        if (answer < 0) {
            answer = dynamic_cast<T*>(object) != nullptr ? 1 : 0;
            known.Keep(type, answer != 0);
        }
        return answer ? static_cast<T*>(object) : nullptr;
    }
}

} // namespace eng
