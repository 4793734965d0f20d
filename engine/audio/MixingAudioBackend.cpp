/*
 * Mixes the playing voices into a 16-bit stereo WAV file, driven by the time passed to Update. The
 * null backend underneath decides when a voice has finished, while `mixed` holds each voice's
 * place in its samples. The header is written first as a placeholder and rewritten as the file
 * grows and when it closes, because the sizes in it depend on the frames written.
 */
#include "engine/audio/MixingAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// Writes the lowest byte first, as WAV requires, whatever the machine's order: 44100 (0xAC44)
// becomes 44 AC 00 00.
void PutU32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

void PutU16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>(v >> 8);
}

constexpr std::uint64_t kHeaderBytes = 44;
/// The largest data size a WAV header can state.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

} // namespace

std::unique_ptr<MixingAudioBackend> MixingAudioBackend::Open(const std::filesystem::path& path,
                                                             std::string& error) {
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    if (!out) {
        error = "cannot write '" + path.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<MixingAudioBackend> backend(new MixingAudioBackend(out));
    backend->WriteHeader();
    // On failure the backend already owns the file, so its destructor closes it.
    if (std::ferror(out)) {
        error = "cannot write '" + path.string() + "'";
        return nullptr;
    }
    return backend;
}

MixingAudioBackend::MixingAudioBackend(std::FILE* out) : file(out) {}

MixingAudioBackend::~MixingAudioBackend() {
    if (!file)
        return;
    WriteHeader();
    if (std::fclose(file) != 0)
        Log::Error("Audio: the mixed output could not be closed cleanly; the WAV file may be short");
}

void MixingAudioBackend::WriteHeader() {
    // Capped so that neither this size nor the RIFF size, which is 36 larger, wraps in 32 bits.
    const std::uint64_t bytes = std::min<std::uint64_t>(frames * AudioClip::kChannels * 2, kMaxDataBytes);
    unsigned char h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, static_cast<std::uint32_t>(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1); // PCM
    PutU16(h + 22, AudioClip::kChannels);
    PutU32(h + 24, AudioClip::kSampleRate);
    PutU32(h + 28, AudioClip::kSampleRate * AudioClip::kChannels * 2);
    PutU16(h + 32, AudioClip::kChannels * 2);
    PutU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, static_cast<std::uint32_t>(bytes));
    // Samples are appended at the current position, so it is restored after the rewrite. On the
    // first call the file is empty and the position simply stays behind the new header.
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file);
    if (end > static_cast<long>(kHeaderBytes))
        std::fseek(file, end, SEEK_SET);
    std::fflush(file);
    framesAtHeader = frames;
}

bool MixingAudioBackend::Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) {
    NullAudioBackend::Play(voice, clip, volume, loop, music);
    clip.EnsureSamples(); // a described clip is rendered on its first play
    Voice v;
    v.clip = &clip;
    // Counted in frames, one left and one right sample each. A clip without samples here, such as
    // an encoded one, takes its length from the headers (0.5 s is 22050 frames) and mixes as
    // silence.
    v.length = clip.samples.empty()
                   ? static_cast<std::uint64_t>(std::llround(clip.length * AudioClip::kSampleRate))
                   : clip.samples.size() / AudioClip::kChannels;
    v.volume = volume;
    v.loop = loop;
    mixed[voice] = v;
    return true;
}

void MixingAudioBackend::SetVolume(int voice, float volume) {
    if (auto it = mixed.find(voice); it != mixed.end())
        it->second.volume = volume;
}

void MixingAudioBackend::Stop(int voice) {
    NullAudioBackend::Stop(voice);
    mixed.erase(voice);
}

bool MixingAudioBackend::Finished(int voice) {
    const bool finished = NullAudioBackend::Finished(voice);
    if (finished)
        mixed.erase(voice);
    return finished;
}

void MixingAudioBackend::Update(double realSeconds) {
    NullAudioBackend::Update(realSeconds);
    if (!file || !(realSeconds > 0.0))
        return;
    // Carries the fraction of a frame to the next call, so rounding does not shorten the file over
    // time: 0.0167 s is 736.47 frames, of which 736 are written and 0.47 is kept.
    pending += realSeconds * AudioClip::kSampleRate;
    const auto count = static_cast<std::size_t>(pending);
    pending -= static_cast<double>(count);
    if (count == 0)
        return;
    std::vector<float> mix(count * AudioClip::kChannels, 0.0f);
    // While paused, voices hold their position and silence is written in their place.
    if (!paused()) {
        for (auto& [id, v] : mixed) {
            const std::vector<std::int16_t>& samples = v.clip->samples;
            for (std::size_t f = 0; f < count; ++f) {
                if (v.position >= v.length) {
                    // The zero-length test matters for loops: wrapping to 0 would still be past
                    // the end and read samples that are not there.
                    if (!v.loop || v.length == 0)
                        break;
                    v.position = 0;
                }
                if (!samples.empty()) {
                    const std::size_t at = static_cast<std::size_t>(v.position) * AudioClip::kChannels;
                    mix[f * 2] += samples[at] * v.volume;
                    mix[f * 2 + 1] += samples[at + 1] * v.volume;
                }
                ++v.position;
            }
        }
    }
    std::vector<std::int16_t> out(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Voices are summed as floats and limited only here, so a loud sum is cut instead of
        // wrapping round: two samples of 20000 make 40000, stored as 32767 and counted in
        // `clipped`.
        const long value = std::lround(mix[i]);
        if (value > 32767 || value < -32768)
            ++clipped;
        out[i] = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
    }
    // WAV samples are little-endian, as this machine's are.
    std::fwrite(out.data(), sizeof(std::int16_t), out.size(), file);
    frames += count;
    // Refreshes the sizes after each further second of audio, so a run that ends abruptly leaves a
    // header at most about a second behind.
    if (frames - framesAtHeader >= static_cast<std::uint64_t>(AudioClip::kSampleRate))
        WriteHeader();
}

} // namespace eng
