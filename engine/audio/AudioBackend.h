#pragma once

namespace eng {

class AudioClip;

/// Where the audio system's voices sound. The system does the mixing decisions (outputs, fades, the two
/// music streams) and tells the backend each voice's effective volume; a backend only plays, sets volumes
/// and stops. Voice ids are the system's.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// True when sound reaches a device.
    virtual bool audible() const { return false; }

    /// Starts a voice at `volume` (0..1). `music` voices have channels of their own that effects cannot
    /// take. False when it could not start (no free channel, undecodable clip).
    virtual bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Stop(int voice) = 0;
    /// True once a voice has stopped by itself (a clip that does not loop played to its end).
    virtual bool Finished(int voice) = 0;
    virtual void SetPaused(bool paused) = 0;
    /// Once per frame with the frame's real delta in seconds.
    virtual void Update(double /*realSeconds*/) {}
};

} // namespace eng
