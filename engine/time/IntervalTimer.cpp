/*
 * Keeps repeating timers in one shared table and ticks the due ones from RunDue. Every adds an
 * entry and hands back a subscription; disposing it calls End, which marks the entry by id and
 * asks for a sweep. RunDue also retires entries whose subscription reads as disposed.
 */
#include "engine/time/IntervalTimer.h"

#include "engine/core/Time.h"
#include "engine/time/TimeModule.h"
#include "engine/time/TimerTable.h"

#include <algorithm>
#include <memory>

namespace eng {

namespace {

struct IntervalEntry {
    std::uint64_t id = 0;
    double period = 0.0;
    bool realTime = false;
    double due = 0.0;
    long long frame = 0;
    long long tick = 0;
    std::function<void(long long)> fn;
    Disposable subscription;
    bool ended = false;
};

using IntervalState = detail::TimerTable<IntervalEntry>;

IntervalState& S() {
    static IntervalState* state = new IntervalState();
    return *state;
}

// The subscription is asked too, since it reads as disposed once a tied owner is gone, even if its
// dispose action has not run.
bool Running(const IntervalEntry& e) {
    return !e.ended && !e.subscription.IsDisposed();
}

void End(std::uint64_t id) {
    IntervalState& s = S();
    if (IntervalEntry* e = s.Find(id))
        e->ended = true;
    s.Sweep([](const IntervalEntry& e) { return e.ended; });
}

} // namespace

Disposable IntervalTimer::Every(float period, std::function<void()> fn, bool realTime) {
    // Tested before wrapping: the lambda below is never empty, so the other overload would accept
    // it.
    if (!fn)
        return {};
    return Every(period, std::function<void(long long)>([f = std::move(fn)](long long) { f(); }), realTime);
}

Disposable IntervalTimer::Every(float period, std::function<void(long long tick)> fn, bool realTime) {
    if (!fn)
        return {};
    detail::EnsureTimeHooks();
    IntervalState& s = S();
    auto e = std::make_unique<IntervalEntry>();
    e->id = s.nextId++;
    // A negative period becomes 0, which makes the timer due again at the next frame.
    e->period = std::max(0.0f, period);
    e->realTime = realTime;
    e->due = detail::TimerNow(realTime) + e->period;
    e->frame = Time::frameCount();
    e->fn = std::move(fn);
    std::uint64_t id = e->id;
    e->subscription = Disposable::Create([id] { End(id); });
    Disposable result = e->subscription;
    s.entries.push_back(std::move(e));
    return result;
}

std::size_t IntervalTimer::ActiveCount() {
    std::size_t n = 0;
    for (auto& e : S().entries)
        if (Running(*e))
            ++n;
    return n;
}

void IntervalTimer::Clear() {
    S().EndAll([](IntervalEntry& e) { e.ended = true; });
}

void IntervalTimer::RunDue() {
    IntervalState& s = S();
    const long long frame = Time::frameCount();
    ++s.running;
    // Timers started by a tick are appended; they begin counting now and tick from a later frame.
    const std::size_t n = s.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        IntervalEntry* e = s.entries[i].get();
        if (!Running(*e)) {
            e->ended = true;
            continue;
        }
        // A timer started in frame 10 first ticks in frame 11 at the earliest, and a second call
        // in one frame ticks nothing twice.
        if (frame <= e->frame)
            continue;
        const double now = detail::TimerNow(e->realTime);
        if (now < e->due - 1e-9)
            continue;
        e->frame = frame;
        detail::AdvanceDue(e->due, e->period, now);
        const long long tick = e->tick++;
        // The tick may dispose its own timer, so a copy is called and the entry is not touched
        // afterwards.
        auto fn = e->fn;
        detail::RunGuarded([&] { fn(tick); }, [] { return "interval timer"; });
    }
    --s.running;
    s.Sweep([](const IntervalEntry& e) { return !Running(e); });
}

} // namespace eng
