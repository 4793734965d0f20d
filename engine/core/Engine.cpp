#include "engine/core/Engine.h"

#include "engine/core/Checks.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
Engine* currentEngine = nullptr;

// Whatever a frame's work throws, std::exception or not, stops at the phase that threw: the frame goes on.
template <class F> void Contain(const char* where, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), where);
    } catch (...) {
        Log::Exception("unknown exception", where);
    }
}

// Clears the frame flag however the frame ends.
class FrameScope {
public:
    explicit FrameScope(World& w) : world(w) { world.SetFrameRunning(true); }
    ~FrameScope() { world.SetFrameRunning(false); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    World& world;
};
} // namespace

Engine::Engine() : worldPtr(std::make_unique<World>()) {
    // The thread that makes the engine runs its frames: the object model belongs to it.
    checks::SetMainThread();
    previous = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    CoroutineScheduler::Get().Clear();
    worldPtr.reset();
    if (currentEngine == this)
        currentEngine = previous;
}

Engine* Engine::Current() {
    return currentEngine;
}

int Engine::AddHook(FramePhase phase, Hook hook, std::string name) {
    int id = nextHookId++;
    hooks[static_cast<int>(phase)].push_back(
        std::make_unique<HookEntry>(HookEntry{id, std::move(name), std::move(hook)}));
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : hooks)
        for (auto it = list.begin(); it != list.end(); ++it) {
            HookEntry& h = **it;
            if (h.id != id || h.removed)
                continue;
            if (phasesRunning == 0) {
                list.erase(it);
            } else {
                // A running phase may be calling it, or about to: it goes once no phase runs.
                h.removed = true;
                h.removedAt = phaseRuns;
                removalsPending = true;
            }
            return;
        }
}

void Engine::RunPhase(FramePhase phase) {
    // A hook may add or remove hooks: this run calls the hooks the phase had when it began (those added
    // meanwhile run from the next run), and nothing leaves a list while any phase runs.
    auto& list = hooks[static_cast<int>(phase)];
    const std::size_t count = list.size();
    const unsigned long long run = ++phaseRuns;
    ++phasesRunning;
    for (std::size_t i = 0; i < count; ++i) {
        HookEntry& h = *list[i];
        if (h.removed && h.removedAt < run)
            continue;
        Contain(h.name.empty() ? "frame hook" : h.name.c_str(), [&] { h.hook(); });
    }
    if (--phasesRunning == 0 && removalsPending) {
        removalsPending = false;
        for (auto& each : hooks)
            std::erase_if(each, [](const std::unique_ptr<HookEntry>& h) { return h->removed; });
    }
}

void Engine::Step(double realSeconds) {
    Time::BeginFrame(realSeconds);
    RunFrame(true);
}

void Engine::Step(double realSeconds, double gameSeconds, bool draw) {
    Time::BeginFrame(realSeconds, gameSeconds);
    RunFrame(draw);
}

void Engine::RunFrame(bool draw) {
    long long frame = Time::frameCount();
    World& w = *worldPtr;
    w.SetCurrentFrame(frame);
    FrameScope scope(w);
    CoroutineScheduler& co = CoroutineScheduler::Get();

    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::Physics);
    RunPhase(FramePhase::Assets);
    Contain("Start", [&] { w.RunStart(frame); });
    RunPhase(FramePhase::Start);
    Contain("Update", [&] { w.RunUpdate(); });
    RunPhase(FramePhase::Update);
    Contain("coroutines", [&] { co.Run(frame); });
    RunPhase(FramePhase::Coroutines);
    RunPhase(FramePhase::Timers);
    RunPhase(FramePhase::Tweens);
    Contain("LateUpdate", [&] { w.RunLateUpdate(); });
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Visibility);
    if (draw)
        RunPhase(FramePhase::Render);
    Contain("end of frame", [&] { co.RunEndOfFrame(frame); });
    RunPhase(FramePhase::EndOfFrame);
    RunPhase(FramePhase::Destroy);
    Contain("destroy flush", [&] { w.FlushDestroyed(); });
    RunPhase(FramePhase::Saves);
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i)
        Step(Time::FixedHeadlessDelta());
}

void Engine::Pause(bool value) {
    if (paused == value)
        return;
    paused = value;
    worldPtr->ApplicationPause(value);
    RunPhase(FramePhase::Saves);
}

void Engine::RequestExit(int status, const std::string& reason) {
    Log::Error(reason);
    quitRequested = true;
    if (exitStatus == 0) {
        exitStatus = status;
        exitReason = reason;
    }
}

void Engine::Quit() {
    if (quitDelivered)
        return;
    quitDelivered = true;
    worldPtr->ApplicationQuit();
    RunPhase(FramePhase::Saves);
}

} // namespace eng
