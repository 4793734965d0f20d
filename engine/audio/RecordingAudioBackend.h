#pragma once

#include "engine/audio/NullAudioBackend.h"

#include <string>
#include <vector>

namespace eng {

/// One call the audio system made on its backend.
struct AudioCall {
    /// Real time (Time::unscaledTime) of the call, in seconds.
    double time = 0.0;
    /// "play", "volume", "stop", "pause" or "resume".
    std::string op;
    int voice = 0;
    /// The clip's address (play only).
    std::string clip;
    /// The voice's effective volume (play and volume).
    float volume = 0.0f;
    bool loop = false;
    bool music = false;
};

/// A silent backend for tests that writes down every call with its time, so a test can follow a fade
/// step by step. Keeps time like the null backend.
class RecordingAudioBackend : public NullAudioBackend {
public:
    const char* name() const override { return "recording"; }
    bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    void SetPaused(bool paused) override;

    std::vector<AudioCall> calls;

    /// The voice that last started playing the clip, or 0.
    int VoiceOf(const std::string& clip) const;
    /// Every volume the voice was given, from its start on.
    std::vector<float> VolumesOf(int voice) const;
    bool WasStopped(int voice) const;
};

} // namespace eng
