/*
 * Turns sound files into clips that hold 16-bit stereo samples, still-encoded Ogg bytes, or a JSON
 * description to be rendered later. The "sound" loader defers descriptions and sends other files
 * through LoadFile, which picks a decoder by extension. A deferred clip knows its length at once;
 * RenderInBackground can start the work on a thread, and EnsureSamples must run before the samples
 * are read. Both are const yet change the clip's state without locking, so calls on one clip must
 * not overlap.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

namespace eng {

namespace {

bool ReadBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read " + file.string() + " (" + ec.message() + ")";
        return false;
    }
    // Tested before the buffer is sized, so an oversized file costs no memory.
    if (size > AudioClip::kMaxFileBytes) {
        error = file.filename().string() + " is " + std::to_string(size) + " bytes; sounds may be at most " +
                std::to_string(AudioClip::kMaxFileBytes);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    out.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        error = "cannot read " + file.string();
        return false;
    }
    return true;
}

// Takes the highest byte first and shifts it up: 44 AC 00 00 (hex) becomes 0xAC44, which is 44100.
// The caller ensures that `bytes` bytes, at most 8, can be read.
std::uint64_t ReadLE(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool ParseDescription(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
    } catch (const Json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    return true;
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Registered while the program loads, so every catalogue (and the content test) can load sounds.
const bool registered = [] {
    Assets::RegisterKind("sound", &AudioClip::Load);
    return true;
}();

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<std::int16_t> stereo) {
    auto clip = std::make_shared<AudioClip>();
    // Values are interleaved left and right, so an unpaired last one is dropped: 5 values become 2
    // frames.
    if (stereo.size() % 2)
        stereo.pop_back();
    // Must come before the move, which gives the vector's contents away.
    clip->length = static_cast<double>(stereo.size() / 2) / kSampleRate;
    clip->samples = std::move(stereo);
    return clip;
}

// Renders at once on the calling thread. RenderInBackground runs it on a worker, so what it calls
// must work off the main thread.
std::shared_ptr<AudioClip> AudioClip::FromDescription(const std::string& jsonText, std::string& error) {
    Json description;
    if (!ParseDescription(jsonText, description, error))
        return nullptr;
    std::vector<std::int16_t> stereo;
    if (!SoundSynth::Render(description, kSampleRate, stereo, error))
        return nullptr;
    return FromSamples(std::move(stereo));
}

std::shared_ptr<AudioClip> AudioClip::FromDescriptionDeferred(const std::string& jsonText,
                                                              std::string& error) {
    Json description;
    if (!ParseDescription(jsonText, description, error))
        return nullptr;
    // Measure yields the frame count without producing samples, so a bad description fails at load
    // and the length is known before rendering. The text is kept and parsed again when it is
    // rendered.
    std::size_t frames = 0;
    if (!SoundSynth::Measure(description, kSampleRate, frames, error))
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->length = static_cast<double>(frames) / kSampleRate;
    clip->pending = std::make_shared<const std::string>(jsonText);
    return clip;
}

// Does nothing when no description is waiting or a job already exists, so repeated calls are
// harmless.
void AudioClip::RenderInBackground() const {
    if (!pending || rendering.valid())
        return;
    try {
        // The worker holds its own reference to the text and never touches the clip, so
        // EnsureSamples may take `pending` meanwhile. launch::async forces a real thread; a
        // deferred task would never report ready to samplesReady. The last future of such a task
        // waits for it when destroyed, so dropping a clip can block.
        rendering = std::async(std::launch::async, [text = pending] {
            std::string error;
            std::shared_ptr<AudioClip> made = FromDescription(*text, error);
            if (!made)
                Log::Error("AudioClip: a sound checked at load could not be rendered: " + error);
            return made;
        });
    } catch (const std::system_error&) {
        // No thread to be had: EnsureSamples renders it on the spot.
    }
}

// True means EnsureSamples will not wait for a worker, not that samples exist: with a description
// pending and no job started it is also true, and EnsureSamples then renders on the spot.
bool AudioClip::samplesReady() const {
    return !pending || !rendering.valid() ||
           rendering.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool AudioClip::EnsureSamples() const {
    if (!pending)
        return true;
    // Taken before the work, so rendering is tried once. Later calls return true at once, even
    // after a failure, when `samples` stays empty.
    const std::shared_ptr<const std::string> text = std::move(pending);
    pending.reset();
    if (rendering.valid()) {
        // Blocks until the worker is done; samplesReady tells beforehand whether it would.
        std::shared_ptr<AudioClip> made = rendering.get();
        if (!made)
            return false; // said why on the worker
        samples = std::move(made->samples);
        return true;
    }
    std::string error;
    std::shared_ptr<AudioClip> made = FromDescription(*text, error);
    if (!made) {
        // The description was checked at load, so this is not expected; the clip stays silent.
        Log::Error("AudioClip: a sound checked at load could not be rendered: " + error);
        return false;
    }
    samples = std::move(made->samples);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::uint8_t* data, std::size_t size,
                                              std::string& error) {
    if (!data || size == 0 || size > kMaxFileBytes) {
        error = "empty or oversized WAV data";
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL close rw whether or not loading succeeds. The buffer is SDL's own and must
    // go back through SDL_FreeWAV.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &bytes)) {
        error = std::string("not a WAV file SDL can read (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Into the clip format, whatever the file's rate, sample type and channel count. SDL_AudioCVT converts
    // the whole buffer at once; the streaming resampler would hold back the last few milliseconds.
    SDL_AudioCVT cvt;
    int build =
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kSampleRate);
    if (build < 0) {
        SDL_FreeWAV(buffer);
        error = std::string("cannot convert the WAV's format (") + SDL_GetError() + ")";
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of 8-bit
    // mono become 4000 of 16-bit stereo at the same rate.
    std::vector<Uint8> work(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, bytes);
    SDL_FreeWAV(buffer);
    std::size_t converted = bytes;
    // Zero means the data already has the clip format and is used as copied. After a conversion
    // len_cvt gives the real output size, which can be less than the room reserved.
    if (build > 0) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = std::string("cannot convert the WAV's samples (") + SDL_GetError() + ")";
            return nullptr;
        }
        converted = static_cast<std::size_t>(cvt.len_cvt);
    }
    // The division drops an odd last byte, and the copy is sized from the result: 7 bytes give 3
    // samples and copy 6.
    std::vector<std::int16_t> stereo(converted / sizeof(std::int16_t));
    std::memcpy(stereo.data(), work.data(), stereo.size() * sizeof(std::int16_t));
    return FromSamples(std::move(stereo));
}

// Finds the length from page headers without decoding: a last position of 96000 at a rate of 48000
// gives 2 seconds.
bool AudioClip::OggLength(const std::uint8_t* data, std::size_t size, double& seconds) {
    // First page: the Vorbis identification header carries the sample rate.
    if (size < 28 || std::memcmp(data, "OggS", 4) != 0)
        return false;
    // Byte 26 counts the segments, whose table of one byte each starts at 27. With one segment the
    // body starts at 28, and reading the rate, bytes 12 to 15 of the body, needs 44 bytes in all.
    std::size_t segments = data[26];
    std::size_t body = 27 + segments;
    if (body + 16 > size)
        return false;
    const std::uint8_t* id = data + body;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return false;
    std::uint64_t rate = ReadLE(id + 12, 4);
    std::uint64_t serial = ReadLE(data + 14, 4);
    if (rate == 0)
        return false;
    // Last page of the same stream: its granule position counts the samples per channel.
    for (std::size_t at = size - 27 + 1; at-- > 0;) {
        // The scan runs backwards from the last offset where a 27-byte header fits (73 in 100
        // bytes), which keeps the field reads in bounds. The version byte must be 0, which also
        // weeds out some chance matches inside packet data.
        if (std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0)
            continue;
        if (ReadLE(data + at + 14, 4) != serial)
            continue;
        std::uint64_t granule = ReadLE(data + at + 6, 8);
        // All ones means no packet ends on this page, so it carries no position and the search
        // goes on to an earlier one.
        if (granule == ~0ull)
            continue;
        seconds = static_cast<double>(granule) / static_cast<double>(rate);
        return true;
    }
    return false;
}

// Stores the compressed bytes and leaves `samples` empty. EnsureSamples still returns true for
// such a clip, so a player must look at `encoded`.
std::shared_ptr<AudioClip> AudioClip::FromOgg(std::vector<std::uint8_t> bytes, std::string& error) {
    double seconds = 0.0;
    if (!OggLength(bytes.data(), bytes.size(), seconds)) {
        error = "not an Ogg Vorbis file";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->length = seconds;
    clip->encoded = std::move(bytes);
    return clip;
}

// Renders a .json description before returning, unlike Load, which defers it.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(file, bytes, error))
        return nullptr;
    std::string ext = Lower(file.extension().string());
    std::shared_ptr<AudioClip> clip;
    if (ext == ".json")
        clip = FromDescription(std::string(bytes.begin(), bytes.end()), error);
    else if (ext == ".wav")
        clip = FromWav(bytes.data(), bytes.size(), error);
    else if (ext == ".ogg")
        clip = FromOgg(std::move(bytes), error);
    else
        error = "sounds are .json descriptions, .wav or .ogg files, not '" + ext + "'";
    // ReadBytes failures returned earlier because their messages already name the file; decoder
    // messages get the name here.
    if (!clip && !error.empty())
        error = file.filename().string() + ": " + error;
    return clip;
}

AssetPtr AudioClip::Load(const AssetSource& source, std::string& error) {
    if (source.file.empty()) {
        error = "the entry names no \"file\"";
        return nullptr;
    }
    // Descriptions are checked now and rendered when first played (or captured): a run that never plays
    // a sound, or plays it later, does not wait for it at start.
    if (Lower(source.file.extension().string()) == ".json") {
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(source.file, bytes, error))
            return nullptr;
        auto clip = FromDescriptionDeferred(std::string(bytes.begin(), bytes.end()), error);
        if (!clip && !error.empty())
            error = source.file.filename().string() + ": " + error;
        return clip;
    }
    return LoadFile(source.file, error);
}

} // namespace eng
