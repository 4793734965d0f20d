/*
 * Keeps one list of scheduled calls and, once a frame, runs those that have come due. Invoke,
 * InvokeRepeating and Delay all go through one scheduling function, which stamps an entry with an
 * id, a due time and the current frame; RunDue later collects, sorts and calls the due entries.
 * Cancelling only sets a flag, and a destroyed owner makes an entry dead without any notice; a
 * sweep removes both kinds. Sweeps do nothing while a pass runs, so RunDue's raw pointers to
 * entries stay valid.
 */
#include "engine/time/Timers.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"
#include "engine/time/TimerTable.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace eng {

namespace {

struct TimerEntry {
    std::uint64_t id = 0;
    /// Empty for delayed calls.
    std::string name;
    Handle<Component> owner;
    // Set when an owner was given, so that a null handle then means the owner was destroyed and
    // the call is dead.
    bool hasOwner = false;
    bool realTime = false;
    bool repeating = false;
    // An absolute time in seconds on the clock that realTime picks, not a remaining delay.
    double due = 0.0;
    double period = 0.0;
    /// The frame that scheduled (or last ran) it; it runs from the next frame on.
    long long frame = 0;
    std::function<void()> fn;
    bool cancelled = false;
};

using TimerState = detail::TimerTable<TimerEntry>;

TimerState& S() {
    // Allocated once and never deleted, so calls made during static destruction still find a valid
    // table.
    static TimerState* state = new TimerState();
    return *state;
}

bool Alive(const TimerEntry& e) {
    return !e.cancelled && (!e.hasOwner || e.owner.Get() != nullptr);
}

TimerHandle Schedule(Component* owner, std::string name, float seconds, bool realTime, bool repeating,
                     float period, std::function<void()> fn) {
    detail::EnsureTimeHooks();
    TimerState& s = S();
    auto e = std::make_unique<TimerEntry>();
    e->id = s.nextId++;
    e->name = std::move(name);
    e->owner = owner;
    e->hasOwner = owner != nullptr;
    e->realTime = realTime;
    e->repeating = repeating;
    // A negative or NaN delay becomes 0. Even then the entry waits for a later frame, because
    // RunDue compares frame numbers as well.
    e->due = detail::TimerNow(realTime) + std::max(0.0f, seconds);
    e->period = period;
    e->frame = Time::frameCount();
    e->fn = std::move(fn);
    std::uint64_t id = e->id;
    s.entries.push_back(std::move(e));
    return TimerHandle(id);
}

TimerEntry* Find(std::uint64_t id) {
    return S().Find(id);
}

void Sweep() {
    S().Sweep([](const TimerEntry& e) { return !Alive(e); });
}

std::string Describe(const TimerEntry& e) {
    if (e.name.empty())
        return "delayed call";
    // The failed call may itself have destroyed the owner, so the handle is asked again here.
    Component* c = e.owner.Get();
    return "Invoke \"" + e.name + "\" of " + (c ? c->name() : std::string("a destroyed object"));
}

} // namespace

bool TimerHandle::IsPending() const {
    return Timers::IsPending(*this);
}
void TimerHandle::Cancel() const {
    Timers::Cancel(*this);
}

TimerHandle Timers::Invoke(Component* owner, const std::string& name, float seconds,
                           std::function<void()> fn) {
    if (!owner || !fn) {
        Log::Error("Invoke \"" + name + "\": needs an owner and a function; nothing scheduled");
        return {};
    }
    return Schedule(owner, name, seconds, false, false, 0.0f, std::move(fn));
}

TimerHandle Timers::InvokeRepeating(Component* owner, const std::string& name, float seconds,
                                    float repeatRate, std::function<void()> fn) {
    if (!owner || !fn) {
        Log::Error("InvokeRepeating \"" + name + "\": needs an owner and a function; nothing scheduled");
        return {};
    }
    return Schedule(owner, name, seconds, false, true, repeatRate, std::move(fn));
}

void Timers::CancelInvoke(Component* owner, const std::string& name) {
    if (!owner)
        return;
    // Delayed calls have an empty name and are passed over, even with the same owner. Entries are
    // flagged rather than erased, since this may run inside a timer's call while RunDue holds
    // pointers to them.
    for (auto& e : S().entries)
        if (e->hasOwner && e->owner.Get() == owner && !e->name.empty() && e->name == name)
            e->cancelled = true;
    Sweep();
}

void Timers::CancelInvoke(Component* owner) {
    if (!owner)
        return;
    for (auto& e : S().entries)
        if (e->hasOwner && e->owner.Get() == owner && !e->name.empty())
            e->cancelled = true;
    Sweep();
}

bool Timers::IsInvoking(Component* owner, const std::string& name) {
    if (!owner)
        return false;
    // Inside its own call a one-shot no longer counts, as RunDue marks it cancelled first; a
    // repeating call still does.
    for (auto& e : S().entries)
        if (Alive(*e) && e->owner.Get() == owner && !e->name.empty() && e->name == name)
            return true;
    return false;
}

bool Timers::IsInvoking(Component* owner) {
    if (!owner)
        return false;
    for (auto& e : S().entries)
        if (Alive(*e) && e->owner.Get() == owner && !e->name.empty())
            return true;
    return false;
}

TimerHandle Timers::Delay(float seconds, std::function<void()> fn, bool realTime, Component* owner) {
    if (!fn)
        return {};
    return Schedule(owner, std::string(), seconds, realTime, false, 0.0f, std::move(fn));
}

void Timers::Cancel(TimerHandle handle) {
    // Ids start at 1, so a default handle, with id 0, finds nothing; neither does one whose entry
    // was swept.
    if (TimerEntry* e = Find(handle.Id()))
        e->cancelled = true;
    Sweep();
}

bool Timers::IsPending(TimerHandle handle) {
    TimerEntry* e = handle.Id() ? Find(handle.Id()) : nullptr;
    return e && Alive(*e);
}

std::size_t Timers::PendingCount() {
    std::size_t n = 0;
    for (auto& e : S().entries)
        if (Alive(*e))
            ++n;
    return n;
}

void Timers::Clear() {
    S().EndAll([](TimerEntry& e) { e.cancelled = true; });
}

void Timers::RunDue() {
    TimerState& s = S();
    const long long frame = Time::frameCount();
    std::vector<TimerEntry*> ready;
    // Calls scheduled while this pass runs are new entries; they wait for a later frame.
    for (auto& e : s.entries) {
        // An entry scheduled or last run in this frame is skipped, so a repeating call runs at
        // most once a frame even with a period of 0.
        if (!Alive(*e) || frame <= e->frame)
            continue;
        // The small tolerance keeps rounding in the due time from delaying a call by a whole
        // frame.
        if (detail::TimerNow(e->realTime) >= e->due - 1e-9)
            ready.push_back(e.get());
    }
    if (!ready.empty()) {
        std::stable_sort(ready.begin(), ready.end(), [](const TimerEntry* a, const TimerEntry* b) {
            return a->due != b->due ? a->due < b->due : a->id < b->id;
        });
        // Until the matching decrement, entries cancelled by a call stay allocated, and new ones
        // are appended without moving the existing entry objects, so the pointers in ready hold.
        ++s.running;
        for (TimerEntry* e : ready) {
            // An earlier call of this pass may have cancelled it or destroyed its owner.
            if (!Alive(*e))
                continue;
            // The entry is updated before the call, so an exception cannot leave it due again at
            // once. With due 1.0, period 0.5 and now 2.2, due becomes 1.5, which is still past,
            // then moves on by ceil(1.4) = 2 periods to 2.5.
            if (e->repeating) {
                e->frame = frame;
                detail::AdvanceDue(e->due, e->period, detail::TimerNow(e->realTime));
            } else {
                e->cancelled = true;
            }
            // Copy: the call may cancel itself, which must not destroy the function while it runs.
            auto fn = e->fn;
            detail::RunGuarded(fn, [e] { return Describe(*e); });
        }
        --s.running;
    }
    // Also runs when nothing was due, which clears entries whose owners were destroyed since the
    // last sweep.
    Sweep();
}

} // namespace eng
