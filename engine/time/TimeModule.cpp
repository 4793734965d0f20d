#include "engine/time/TimeModule.h"

#include "engine/core/Engine.h"
#include "engine/time/Disposable.h"
#include "engine/time/IntervalTimer.h"
#include "engine/time/MainThread.h"
#include "engine/time/ModuleHooks.h"
#include "engine/time/Timers.h"

namespace eng {

namespace {

void DropEverything() {
    // Timers first: dropping a pending call may cancel tasks, whose waiters are queued to the main thread;
    // the queue is cleared last so those go too.
    Timers::Clear();
    IntervalTimer::Clear();
    detail::DisposableOwners::Clear();
    MainThread::Clear();
}

ModuleHooks& Hooks() {
    // Never freed: an engine may outlive static destruction order.
    static ModuleHooks* hooks = new ModuleHooks(
        [](Engine& engine, const ModuleHooks::Token& token) {
            MainThread::MarkMainThread();
            engine.AddHook(
                FramePhase::Coroutines, [token] { Timers::RunDue(); }, "timed calls");
            engine.AddHook(
                FramePhase::Timers,
                [token] {
                    IntervalTimer::RunDue();
                    MainThread::Drain();
                },
                "interval timers and main-thread queue");
            engine.world().componentDeactivatedListeners.push_back([token](Component* c) {
                if (c->destroyed)
                    detail::DisposableOwners::OwnerDestroyed(c);
            });
        },
        DropEverything);
    return *hooks;
}

} // namespace

void InitTime(Engine& engine) {
    Hooks().Ensure(engine);
}

namespace detail {
void EnsureTimeHooks() {
    Hooks().EnsureCurrent();
}
} // namespace detail

} // namespace eng
