#include "engine/core/Object.h"

namespace eng {

namespace {

struct SlotEntry {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    // Slot 0 is never used, so a default handle (slot 0) is always null.
    std::vector<SlotEntry> slots{SlotEntry{}};
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};

Registry& Reg() {
    // Never freed: objects may be destroyed during static destruction at exit.
    static Registry* registry = new Registry();
    return *registry;
}

} // namespace

Object::Object() {
    Registry& r = Reg();
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back(SlotEntry{});
    }
    r.slots[slot].object = this;
    generation = r.slots[slot].generation;
    ++r.live;
}

Object::~Object() {
    Retire();
}

void Object::Retire() {
    if (retired)
        return;
    retired = true;
    Registry& r = Reg();
    SlotEntry& e = r.slots[slot];
    e.object = nullptr;
    ++e.generation;
    if (e.generation == 0)
        e.generation = 1;
    r.freeSlots.push_back(slot);
    --r.live;
}

Object* Object::Resolve(std::uint32_t slot, std::uint32_t generation) {
    Registry& r = Reg();
    if (slot == 0 || slot >= r.slots.size())
        return nullptr;
    const SlotEntry& e = r.slots[slot];
    return e.generation == generation ? e.object : nullptr;
}

std::size_t Object::LiveCount() {
    return Reg().live;
}

} // namespace eng
