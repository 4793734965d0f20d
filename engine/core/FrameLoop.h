#pragma once

namespace eng {

class Engine;

/// Turns window frames of any length into the game's fixed steps. Each window frame runs as many steps of
/// `step` seconds as the elapsed time holds, time left over carrying into the next frame, and draws once, in
/// its last step. After a stall the steps are capped at `maxCatchUp` seconds' worth and the rest of the game
/// time is dropped, so the game does not fling forward; the real clock still advances by all of the elapsed
/// time (the first step of the frame stands for the part beyond the other steps), so real-time waits keep
/// to the wall clock.
///
///     FrameLoop loop(engine, Time::FixedHeadlessDelta());
///     while (running) { PumpEvents(); loop.Frame(secondsSinceLastFrame); SleepUntilNextFrame(); }
class FrameLoop {
public:
    FrameLoop(Engine& engine, double step, double maxCatchUp = 0.25);

    /// One window frame, `wallSeconds` after the previous one. Runs at most `stepLimit` steps (a run that
    /// ends after a number of frames); stops early when the engine is asked to quit. Returns the steps run.
    int Frame(double wallSeconds, int stepLimit = 1 << 30);

    double Step() const { return step; }
    int MaxStepsPerFrame() const { return maxSteps; }

private:
    Engine& engine;
    double step;
    int maxSteps;
    /// Elapsed time not yet turned into steps, and real time not yet handed to the clock.
    double owedGame = 0.0;
    double owedReal = 0.0;
};

} // namespace eng
