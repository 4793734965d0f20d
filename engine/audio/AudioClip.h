#pragma once

#include "engine/assets/Assets.h"
#include "engine/core/Asset.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// What a backend makes of a clip for its own use (a mixer chunk); kept with the clip, freed with it.
class AudioClipCache {
public:
    virtual ~AudioClipCache() = default;
};

/// A sound (asset kind "sound"): 16-bit stereo samples at kSampleRate, rendered from a text description or
/// read from a small .wav at load; or an .ogg kept encoded for the mixer to decode, with its length read
/// from the file's headers so a run without a sound device still knows when it ends.
class AudioClip : public Asset {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    /// Files over this size are refused: clips are meant to be small.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    /// Interleaved left/right samples (empty for an encoded clip). A clip the catalogue loaded from a
    /// description is rendered only when first asked for: call EnsureSamples() before reading these.
    mutable std::vector<std::int16_t> samples;
    /// The .ogg file's bytes, when the clip was not decoded here.
    std::vector<std::uint8_t> encoded;
    /// Length in seconds.
    double length = 0.0;

    /// The backend's own form of the clip, made when it first plays.
    mutable std::unique_ptr<AudioClipCache> backendCache;

    /// Renders a description left for later (the catalogue's clips are); true when the samples are there
    /// (or the clip has none to make). Runs once; later calls return at once.
    bool EnsureSamples() const;
    /// True while the clip still has to be rendered (in the background or not).
    bool samplesPending() const { return static_cast<bool>(pending); }
    /// Starts rendering a description left for later on a worker thread (once; nothing when there is none
    /// or no thread is to be had). EnsureSamples() then takes that render in, waiting for it if need be.
    /// Main thread, as every other call on the clip.
    void RenderInBackground() const;
    /// False only while a background render is still running (EnsureSamples() would wait for a worker).
    bool samplesReady() const;
    /// A clip of a checked description whose samples are rendered on first use (`length` is exact now).
    static std::shared_ptr<AudioClip> FromDescriptionDeferred(const std::string& jsonText,
                                                              std::string& error);

    /// The catalogue loader of kind "sound": the entry's "file" is a .json description, a .wav or an .ogg.
    static AssetPtr Load(const AssetSource& source, std::string& error);
    /// A clip from a file by its extension (.json, .wav, .ogg). Null with the reason in `error`.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<AudioClip> FromDescription(const std::string& jsonText, std::string& error);
    static std::shared_ptr<AudioClip> FromWav(const std::uint8_t* data, std::size_t size, std::string& error);
    static std::shared_ptr<AudioClip> FromOgg(std::vector<std::uint8_t> bytes, std::string& error);
    /// A clip over samples already in the clip format.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<std::int16_t> stereo);

    /// Reads an Ogg Vorbis file's length (seconds) from its headers and last page; false when it is not one.
    static bool OggLength(const std::uint8_t* data, std::size_t size, double& seconds);

private:
    /// The description still to render (null once rendered).
    mutable std::shared_ptr<const std::string> pending;
    /// Its render on a worker thread, once started.
    mutable std::future<std::shared_ptr<AudioClip>> rendering;
};

} // namespace eng
