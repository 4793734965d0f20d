/*
 * Moves the shared real and game clocks on by one frame's steps, or puts them back to their start
 * values.
 */
#include "engine/core/Time.h"

namespace eng {

void Time::BeginFrame(double realSeconds, double gameSeconds) {
    // Not `x < 0`: a NaN must not reach the clocks either.
    if (!(realSeconds >= 0.0))
        realSeconds = 0.0;
    if (!(gameSeconds >= 0.0))
        gameSeconds = 0.0;
    ++frames;
    realDelta = static_cast<float>(realSeconds);
    realTime += realSeconds;
    gameDelta = static_cast<float>(gameSeconds * scale);
    gameTime += gameSeconds * scale;
}

void Time::BeginFrame(double realSeconds) {
    // At scale 1, a 2 s stall adds 2 s of real time but 0.25 s of game time.
    BeginFrame(realSeconds, realSeconds > kMaxGameStep ? kMaxGameStep : realSeconds);
}

void Time::Reset() {
    gameTime = 0.0;
    realTime = 0.0;
    gameDelta = 0.0f;
    realDelta = 0.0f;
    scale = 1.0f;
    frames = 0;
    targetRate = 60;
    headlessDelta = 1.0 / 65.0;
}

} // namespace eng
