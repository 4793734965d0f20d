#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

namespace detail {
/// One registry slot: the object in it and the generation handles to it must carry.
struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
/// Where the registry's slots are, so a handle resolves inline (Object.cpp keeps it current).
struct ObjectSlotTable {
    const ObjectSlot* slots = nullptr;
    std::size_t count = 0;
};
extern constinit ObjectSlotTable objectSlotTable;
} // namespace detail

/// Base of every engine object that weak handles can point at (game objects and components).
/// Each live object holds one slot of the registry; destroying it bumps the slot's generation,
/// so every handle to it reads as null from then on.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t Slot() const { return slot; }
    std::uint32_t Generation() const { return generation; }
    /// Unique for the life of the process (slot and generation together).
    std::uint64_t InstanceId() const { return (static_cast<std::uint64_t>(generation) << 32) | slot; }

    /// Resolves a slot and generation to the live object, or null. (Slot 0 never holds an object, so a
    /// default handle reads null.)
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation) {
        const detail::ObjectSlotTable& table = detail::objectSlotTable;
        if (slot >= table.count)
            return nullptr;
        const detail::ObjectSlot& e = table.slots[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    /// Number of live objects (for tests and leak checks).
    static std::size_t LiveCount();

    /// Gives the slot up before the object is freed: every handle reads null from now on (the engine does
    /// this for destroyed objects whose memory it keeps a little longer). Idempotent.
    void Retire();
    bool Retired() const { return retired; }

private:
    std::uint32_t slot;
    std::uint32_t generation;
    bool retired = false;
};

} // namespace eng
