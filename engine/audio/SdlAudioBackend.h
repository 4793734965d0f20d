#pragma once

#include "engine/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace eng {

/// The sound device through SDL2_mixer. Every voice is a mixer channel playing a chunk; music too, on two
/// channels kept for it (Mix_Music plays one track at a time, and a cross-fade needs two). Volumes are set
/// per channel, so the system's fades are frame-by-frame volume steps.
class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the device; null with the reason in `error` when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);

    /// Open in two parts, so that the slow one can run on a worker thread. Prepare starts SDL's audio and
    /// chooses its driver (main thread; quick). OpenPrepared opens the device (any thread, one at a time,
    /// while nothing else uses SDL's audio): this is where a machine without sound waits, and a failure
    /// also stops the driver there (SDL joins its device watcher, up to 0.1 s). After a failed
    /// OpenPrepared, or when it never ran, Unprepare (main thread) gives back what Prepare took.
    static bool Prepare(std::string& error);
    static std::unique_ptr<SdlAudioBackend> OpenPrepared(std::string& error);
    static void Unprepare();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* name() const override { return "sdl_mixer"; }
    bool audible() const override { return true; }
    bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    bool Finished(int voice) override;
    void SetPaused(bool paused) override;
    /// Starts the voices whose clips have been rendered meanwhile.
    void Update(double realSeconds) override;

    static constexpr int kMusicChannels = 2;
    static constexpr int kEffectChannels = 32;

private:
    SdlAudioBackend() = default;
    /// The chunk for a clip in the device's format, made on first use.
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    /// The voice's channel while the voice still owns it, else -1.
    int ChannelOf(int voice) const;
    /// Plays a clip whose samples are there.
    bool StartNow(int voice, const AudioClip& clip, float volume, bool loop, bool music);

    /// A voice whose described clip is being rendered on a worker thread: it starts when the clip is done.
    struct Waiting {
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        bool music = false;
    };
    /// Oldest first (voice ids grow).
    std::map<int, Waiting> waiting;
    bool paused = false;

    int frequency = 0;
    unsigned short format = 0;
    int channels = 0;
    /// Told apart from chunks made for an earlier opening of the device.
    unsigned opening = 0;
    std::vector<int> owner;
    std::unordered_map<int, int> channelOfVoice;
    bool warnedFull = false;
};

} // namespace eng
