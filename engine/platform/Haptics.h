#pragma once

namespace eng {

/// The device's vibration motor.
class Haptics {
public:
    virtual ~Haptics() = default;
    /// Prepares the motor (the game calls it once at start-up); pulses work without it too.
    virtual void Init() {}
    /// One pulse of `milliseconds` (values <= 0 do nothing; long ones are capped at kMaxPulseMs).
    virtual void Pulse(int milliseconds) = 0;

    static constexpr int kMaxPulseMs = 5000;
};

} // namespace eng
