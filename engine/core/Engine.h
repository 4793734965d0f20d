#pragma once

#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// The steps of one frame, in the order they run (docs/lifecycle.md).
enum class FramePhase {
    Input,      ///< input snapshot (touches, keys, window events)
    Physics,    ///< one physics step with the frame's game delta, then contact callbacks
    Assets,     ///< asset-load completions, in request order
    Start,      ///< Start hooks of components enabled before this frame
    Update,     ///< Update hooks
    Coroutines, ///< coroutines, then timed and delayed calls
    Timers,     ///< interval timers, main-thread queue, task continuations
    Tweens,     ///< tweens on both clocks
    LateUpdate, ///< LateUpdate hooks
    Visibility, ///< became visible / became invisible
    Render,     ///< draw the frame
    EndOfFrame, ///< end-of-frame waits
    Destroy,    ///< the destroy flush
    Saves,      ///< after the destroy flush: the saves asked for during the frame; also right after the
                ///< pause and quit events
};
inline constexpr int kFramePhaseCount = 14;

/// Owns the world and runs frames. Engine modules (physics, assets, tweens, rendering...) plug their work
/// into the phases; the core phases (Start, Update, Coroutines, LateUpdate, EndOfFrame, Destroy) are built
/// in.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    World& world() { return *worldPtr; }

    using Hook = std::function<void()>;
    /// Adds work to a phase; hooks of one phase run in the order they were added. Returns an id.
    int AddHook(FramePhase phase, Hook hook, std::string name = {});
    void RemoveHook(int id);

    /// Runs one frame that lasted `realSeconds` of real time; the game steps by as much, capped at
    /// Time::kMaxGameStep.
    void Step(double realSeconds);
    /// Runs one frame standing for `realSeconds` of real time in which the game steps by `gameSeconds`;
    /// `draw` false leaves out the Render phase (a window frame that runs several steps draws in the last).
    void Step(double realSeconds, double gameSeconds, bool draw);
    /// Runs `frames` frames of the fixed headless delta.
    void StepFrames(int frames);

    /// Application events, delivered to every component that asks (saves run here); the Saves hooks run
    /// right after them.
    void Pause(bool paused);
    void Quit();
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }
    /// Ends the run as a failure (a run that cannot start: a level that does not exist, settings that
    /// cannot be read): the error is logged, the main loop stops after this frame and the executable says
    /// `reason` on stderr and exits with `status`. The first failure reported is the one kept.
    void RequestExit(int status, const std::string& reason);
    /// 0 until RequestExit; then its status and reason.
    int ExitStatus() const { return exitStatus; }
    const std::string& ExitReason() const { return exitReason; }
    bool Paused() const { return paused; }

    /// True in headless runs (fixed delta, no window).
    bool headless = true;

private:
    struct HookEntry {
        int id;
        std::string name;
        Hook hook;
        /// Removed while a phase ran: still run by the phases already running then (each runs its list
        /// as it was when it began), left out by later ones, and dropped once no phase runs.
        bool removed = false;
        unsigned long long removedAt = 0;
    };
    void RunPhase(FramePhase phase);
    void RunFrame(bool draw);

    std::unique_ptr<World> worldPtr;
    /// Each entry on the heap, so a list may grow while one of its hooks runs.
    std::vector<std::unique_ptr<HookEntry>> hooks[kFramePhaseCount];
    int nextHookId = 1;
    /// Phases running now (a hook may run a phase itself: Pause, Quit).
    int phasesRunning = 0;
    /// Counts phase runs begun, to tell a run begun before a removal from one begun after it.
    unsigned long long phaseRuns = 0;
    bool removalsPending = false;
    bool quitRequested = false;
    int exitStatus = 0;
    std::string exitReason;
    bool paused = false;
    bool quitDelivered = false;
    Engine* previous = nullptr;
};

} // namespace eng
