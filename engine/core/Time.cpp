#include "engine/core/Time.h"

namespace eng {

void Time::BeginFrame(double realSeconds) {
    if (realSeconds < 0.0)
        realSeconds = 0.0;
    // A long stall (a debugger, a dragged window) must not fling the game forward.
    if (realSeconds > 0.25)
        realSeconds = 0.25;
    ++frames;
    realDelta = static_cast<float>(realSeconds);
    realTime += realSeconds;
    gameDelta = static_cast<float>(realSeconds * scale);
    gameTime += realSeconds * scale;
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
