#pragma once

namespace eng {

/// The game and real clocks. Game time is scaled by the time scale (the game sets 0 to pause);
/// real time is not. The frame loop advances both once per frame: real time by the wall-clock time the
/// frame stands for (never capped, so real-time waits keep to the wall clock), game time by the frame's
/// game step.
class Time {
public:
    /// Game seconds since the first frame (scaled).
    static double time() { return gameTime; }
    /// Real seconds since the first frame.
    static double unscaledTime() { return realTime; }
    static double realtimeSinceStartup() { return realTime; }
    /// This frame's game delta in seconds (0 while paused).
    static float deltaTime() { return gameDelta; }
    /// This frame's real delta in seconds.
    static float unscaledDeltaTime() { return realDelta; }
    static float timeScale() { return scale; }
    /// Negative values are clamped to 0.
    static void SetTimeScale(float value) { scale = value < 0.0f ? 0.0f : value; }
    /// Frames begun since start-up (the first frame is 1).
    static long long frameCount() { return frames; }
    /// Frames per second the windowed loop paces to (<= 0: as fast as possible). Default 60.
    static int targetFrameRate() { return targetRate; }
    static void SetTargetFrameRate(int fps) { targetRate = fps; }
    /// The game's fixed step in seconds (1/65 by default): every headless frame is one step, and the
    /// windowed loop runs as many of them as the elapsed time holds (FrameLoop).
    static double FixedHeadlessDelta() { return headlessDelta; }
    static void SetFixedHeadlessDelta(double seconds) { headlessDelta = seconds; }

    /// Starts a new frame: `realSeconds` of real time have passed since the last one and the game steps by
    /// `gameSeconds` (times the time scale). Called by the frame loop only.
    static void BeginFrame(double realSeconds, double gameSeconds);
    /// A frame that lasted `realSeconds`; its game step is the same, capped at kMaxGameStep, so that a
    /// stall (a debugger, a dragged window) does not fling the game forward.
    static void BeginFrame(double realSeconds);
    static constexpr double kMaxGameStep = 0.25;
    /// Back to the start-up state (tests).
    static void Reset();

private:
    static inline double gameTime = 0.0;
    static inline double realTime = 0.0;
    static inline float gameDelta = 0.0f;
    static inline float realDelta = 0.0f;
    static inline float scale = 1.0f;
    static inline long long frames = 0;
    static inline int targetRate = 60;
    static inline double headlessDelta = 1.0 / 65.0;
};

} // namespace eng
