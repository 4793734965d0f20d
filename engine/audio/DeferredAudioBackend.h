#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace eng {

/// Stands in for a backend that is being opened on a worker thread (the sound device, whose probe can
/// take a tenth of a second on a machine without sound), so that nothing waits for it.
///
/// - While the opener runs, every voice is kept and timed as the null backend times it: a sound that
///   does not loop ends after its length, music plays on.
/// - The first Update after the opener is done takes its result in, on the calling (main) thread: the
///   voices still playing start on the opened backend, from their beginning, at their current volume
///   (and paused if the game is); from then on every call goes to it. When the opener failed, the
///   voices play on silently and so does everything after.
/// - `settled` is called once, on the main thread, when the result has been taken in: with the opened
///   backend (or null) and the opener's error.
class DeferredAudioBackend : public AudioBackend {
public:
    using Opener = std::function<std::unique_ptr<AudioBackend>(std::string& error)>;
    using Settled = std::function<void(AudioBackend* opened, const std::string& error)>;

    DeferredAudioBackend(Opener opener, Settled settled);
    /// Waits for the opener (a game that quits at once waits for its probe).
    ~DeferredAudioBackend() override;
    DeferredAudioBackend(const DeferredAudioBackend&) = delete;
    DeferredAudioBackend& operator=(const DeferredAudioBackend&) = delete;

    /// "deferred" while the opener runs, then the opened backend's name or "null".
    const char* name() const override;
    bool audible() const override { return opened && opened->audible(); }
    bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    bool Finished(int voice) override;
    void SetPaused(bool paused) override;
    void Update(double realSeconds) override;

    /// True until the opener's result has been taken in.
    bool waiting() const { return !done; }
    /// Waits for the opener and takes its result in now.
    void Settle();
    /// The opened backend once taken in, else null.
    AudioBackend* backend() const { return opened.get(); }

private:
    AudioBackend& Current() { return opened ? *opened : silent; }

    struct Kept {
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        bool music = false;
    };

    Settled settled;
    std::thread worker;
    /// Written by the worker before `ready` is set; read by the main thread after.
    std::unique_ptr<AudioBackend> result;
    std::string error;
    std::atomic<bool> ready{false};

    bool done = false;
    bool paused = false;
    std::unique_ptr<AudioBackend> opened;
    NullAudioBackend silent;
    /// The voices started while waiting, oldest first (voice ids grow).
    std::map<int, Kept> kept;
    /// Voices the opened backend could not start when it took them over: they count as finished.
    std::set<int> dropped;
};

} // namespace eng
