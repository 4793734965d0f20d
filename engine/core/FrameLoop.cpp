/*
 * Banks elapsed wall time and spends it as whole fixed steps, keeping separate balances for game
 * time and the real clock.
 */
#include "engine/core/FrameLoop.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace eng {

FrameLoop::FrameLoop(Engine& e, double stepSeconds, double maxCatchUp)
    : engine(e), step(stepSeconds > 0.0 ? stepSeconds : 1.0 / 65.0),
      maxSteps(std::max(1, static_cast<int>(std::floor(maxCatchUp / step + 1e-9)))) {}

int FrameLoop::Frame(double wallSeconds, int stepLimit) {
    // Written as a negated test so that NaN, like a negative time, counts as zero.
    if (!(wallSeconds >= 0.0))
        wallSeconds = 0.0;
    owedGame += wallSeconds;
    owedReal += wallSeconds;
    // The small tolerance keeps frames of exactly one step from slipping a step through rounding.
    int steps = static_cast<int>(std::floor(owedGame / step + 1e-6));
    if (steps > maxSteps) {
        steps = maxSteps;
        owedGame = 0.0;
    } else {
        owedGame = std::max(0.0, owedGame - steps * step);
    }
    steps = std::min(steps, std::max(0, stepLimit));
    int ran = 0;
    for (int i = 0; i < steps && !engine.QuitRequested(); ++i) {
        // With step 0.02, a frame of 0.05 runs two steps: the first gets 0.05 - 0.02 = 0.03 real
        // seconds, the second 0.02.
        double real = i == 0 ? std::max(0.0, owedReal - (steps - 1) * step) : step;
        engine.Step(real, step, i == steps - 1);
        ++ran;
    }
    if (ran > 0)
        owedReal = 0.0;
    return ran;
}

} // namespace eng
