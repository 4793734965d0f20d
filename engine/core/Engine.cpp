#include "engine/core/Engine.h"

#include "engine/core/Coroutine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine() : worldPtr(std::make_unique<World>()) {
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
    hooks[static_cast<int>(phase)].push_back(HookEntry{id, std::move(name), std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : hooks)
        std::erase_if(list, [id](const HookEntry& h) { return h.id == id; });
}

void Engine::RunPhase(FramePhase phase) {
    // Copy, so a hook may add or remove hooks.
    auto list = hooks[static_cast<int>(phase)];
    for (auto& h : list) {
        try {
            h.hook();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), h.name.empty() ? "frame hook" : h.name);
        }
    }
}

void Engine::Step(double realSeconds) {
    Time::BeginFrame(realSeconds);
    long long frame = Time::frameCount();
    World& w = *worldPtr;
    w.SetCurrentFrame(frame);
    w.SetFrameRunning(true);
    CoroutineScheduler& co = CoroutineScheduler::Get();

    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::Physics);
    RunPhase(FramePhase::Assets);
    w.RunStart(frame);
    RunPhase(FramePhase::Start);
    w.RunUpdate();
    RunPhase(FramePhase::Update);
    co.Run(frame);
    RunPhase(FramePhase::Coroutines);
    RunPhase(FramePhase::Timers);
    RunPhase(FramePhase::Tweens);
    w.RunLateUpdate();
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Visibility);
    RunPhase(FramePhase::Render);
    co.RunEndOfFrame(frame);
    RunPhase(FramePhase::EndOfFrame);
    RunPhase(FramePhase::Destroy);
    w.FlushDestroyed();
    w.SetFrameRunning(false);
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
}

} // namespace eng
