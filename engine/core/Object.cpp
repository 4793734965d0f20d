#include "engine/core/Object.h"

namespace eng {

namespace detail {
constinit ObjectSlotTable objectSlotTable{};
} // namespace detail

namespace {

using SlotEntry = detail::ObjectSlot;

struct Registry {
    // Slot 0 is never used, so a default handle (slot 0) is always null.
    std::vector<SlotEntry> slots{SlotEntry{}};
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;

    /// After the slots grew: where handles find them now.
    void Publish() { detail::objectSlotTable = {slots.data(), slots.size()}; }
};

Registry& Reg() {
    // Never freed: objects may be destroyed during static destruction at exit.
    static Registry* registry = [] {
        auto* r = new Registry();
        r->Publish();
        return r;
    }();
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
        r.Publish();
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

std::size_t Object::LiveCount() {
    return Reg().live;
}

} // namespace eng
