#pragma once

#include "engine/platform/Haptics.h"

#include <vector>

namespace eng {

/// Test stand-in: remembers every pulse asked for, as given.
class RecordingHaptics : public Haptics {
public:
    void Init() override { ++initCalls; }
    void Pulse(int milliseconds) override { pulses.push_back(milliseconds); }

    int initCalls = 0;
    std::vector<int> pulses;
};

} // namespace eng
