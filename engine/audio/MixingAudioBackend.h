#pragma once

#include "engine/audio/NullAudioBackend.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

/// Mixes every voice the way a sound device would (each clip's samples times the voice's effective volume,
/// summed, held to 16 bits) and writes the result to a WAV file as the frames go by: 16-bit stereo at the
/// clip rate, one frame's real time of sound per Update (the audio system does not step its backend while
/// the application is paused, so nothing is written then). Lets a run without a sound card be listened to,
/// and measured. Clips kept encoded (.ogg) keep their time but add silence.
///
/// The file's header always describes the samples written so far (it is rewritten about once a second and
/// when the backend closes), so a run that is stopped leaves a playable file.
/// Voices end as in the null backend (after their clip's length of real time); this class adds the sound.
class MixingAudioBackend : public NullAudioBackend {
public:
    /// Opens `file` for writing; null with the reason in `error` when it cannot be created.
    static std::unique_ptr<MixingAudioBackend> Open(const std::filesystem::path& file, std::string& error);
    ~MixingAudioBackend() override;
    MixingAudioBackend(const MixingAudioBackend&) = delete;
    MixingAudioBackend& operator=(const MixingAudioBackend&) = delete;

    const char* name() const override { return "mixing"; }
    bool Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    bool Finished(int voice) override;
    void Update(double realSeconds) override;

    /// Stereo frames written so far.
    std::uint64_t framesWritten() const { return frames; }
    /// Samples that had to be held at the 16-bit limit.
    std::uint64_t clippedSamples() const { return clipped; }

private:
    explicit MixingAudioBackend(std::FILE* out);
    void WriteHeader();

    struct Voice {
        const AudioClip* clip = nullptr;
        /// Position in stereo frames.
        std::uint64_t position = 0;
        /// Length in stereo frames (for an encoded clip, its length in time).
        std::uint64_t length = 0;
        float volume = 1.0f;
        bool loop = false;
    };
    std::unordered_map<int, Voice> mixed;
    std::FILE* file = nullptr;
    /// Frames owed to the file: real time not yet a whole frame.
    double pending = 0.0;
    std::uint64_t frames = 0;
    std::uint64_t framesAtHeader = 0;
    std::uint64_t clipped = 0;
};

} // namespace eng
