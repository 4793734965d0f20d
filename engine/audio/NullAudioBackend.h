#pragma once

#include "engine/audio/AudioBackend.h"

#include <unordered_map>

namespace eng {

/// Plays nothing, but keeps time: a voice that does not loop finishes after its clip's length of real
/// time, so game code sees the same state with or without a sound device.
class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    bool Finished(int voice) override;
    void SetPaused(bool paused) override;
    void Update(double realSeconds) override;

    bool paused() const { return isPaused; }

private:
    struct Voice {
        double length = 0.0;
        double position = 0.0;
        bool loop = false;
    };
    std::unordered_map<int, Voice> voices;
    bool isPaused = false;
};

} // namespace eng
