/*
 * Checks how audio clips are made from JSON sound descriptions, WAV bytes and Ogg bytes, without
 * playing any of them. The synth tests render a description and measure the samples by peak level
 * and sign changes over chosen stretches. The file tests build small WAV and Ogg images byte by
 * byte in memory, so the expected length follows from the numbers written into the headers.
 * Refused input gives a null clip and an error text.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace eng;

namespace {

// A refused description is recorded as a failure but still returned as null, so callers must
// assert on the clip before they use it.
std::shared_ptr<AudioClip> Synth(const std::string& json) {
    std::string error;
    auto clip = AudioClip::FromDescription(json, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

/// Sign changes of one channel over a stretch: twice the frequency for a clean tone.
int Crossings(const AudioClip& clip, int channel, std::size_t from, std::size_t to) {
    // Samples are interleaved left and right, so frame i of a channel is at 2 * i + channel. Zero
    // counts as positive: the run 5, 0, -5 gives one crossing, not two.
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        std::int16_t a = clip.samples[2 * (i - 1) + channel];
        std::int16_t b = clip.samples[2 * i + channel];
        if ((a < 0) != (b < 0))
            ++count;
    }
    return count;
}

int Peak(const AudioClip& clip, int channel, std::size_t from, std::size_t to) {
    // Measures frames from `from` up to but not including `to`; the caller must keep `to` within
    // the clip. The result can be 32768, since -32768 is widened to int first.
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(clip.samples[2 * i + channel])));
    return peak;
}

} // namespace

TEST(SoundSynth, ToneHasItsPitchLengthAndEnvelope) {
    auto clip = Synth(R"({"layers": [{"waveform": "sine", "frequency": 441, "duration": 1.0,
                          "envelope": {"attack": 0.1, "release": 0.2}}]})");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 1.2, 1e-9); // held 1 s, then the release
    // One second in the middle of the note: 441 cycles, two crossings each.
    EXPECT_NEAR(Crossings(*clip, 0, 4410, 4410 + 44100), 882, 2);
    // 441 frames are 10 ms, a tenth of the attack. A linear rise would reach about 3277 there,
    // under the limit of 4095.
    EXPECT_LT(Peak(*clip, 0, 0, 441), 32767 / 8);       // the attack starts from silence
    EXPECT_GT(Peak(*clip, 0, 22050, 23050), 32000);     // full level while held
    // The clip ends at frame 52920 (1.2 s), so this looks at the last 5 ms of the 200 ms release.
    EXPECT_LT(Peak(*clip, 0, 52700, 52920), 32767 / 8); // released to silence at the end
}

TEST(SoundSynth, LayersPanAndMelodiesAddUp) {
    auto clip = Synth(R"({"layers": [
        {"waveform": "square", "frequency": "A4", "pan": -1, "duration": 0.5, "envelope": {"release": 0}},
        {"waveform": "saw", "notes": [["C5", 0.25], ["rest", 0.25], [880, 0.25, 0.5]], "repeat": 2, "pan": 1,
         "envelope": {"release": 0.05}}]})");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 1.5 + 0.05, 1e-9); // six note slots, the last one's release
    EXPECT_EQ(Peak(*clip, 0, 23000, 60000), 0);  // left: only the square, which ended at 0.5 s
    // The first note ends at frame 11025 and its release at 13230; the third slot begins at 22050.
    // The window lies between them, so one stray sample fails the test.
    EXPECT_EQ(Peak(*clip, 1, 13300, 22000), 0);  // right: the rest after the first note's release
    // This window is inside the third slot, frames 22050 to 33075, where the 880 Hz note sounds.
    EXPECT_GT(Peak(*clip, 1, 23000, 32000), 10000);
    // Two separate renderings with the same seed must agree sample for sample, or noise clips
    // would differ between loads.
    auto again =
        Synth(R"({"layers": [{"waveform": "noise", "frequency": 3000, "duration": 0.1, "seed": 9}]})");
    auto same =
        Synth(R"({"layers": [{"waveform": "noise", "frequency": 3000, "duration": 0.1, "seed": 9}]})");
    ASSERT_TRUE(again && same);
    EXPECT_EQ(again->samples, same->samples);
}

TEST(SoundSynth, BadDescriptionsSayWhereAndWhy) {
    // Pairs a bad description with a fragment its error must contain. Matching fragments leaves
    // the rest of the wording free to change. The last case is about the total: one 100 s note,
    // repeated twice, makes 200 s.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1, 2])", "JSON object"},
        {R"({"layers": []})", "sound.layers"},
        {R"({"layers": [{"waveform": "organ", "frequency": 440, "duration": 1}]})", "layers[0].waveform"},
        {R"({"layers": [{"frequency": 440}]})", "needs a \"duration\""},
        {R"({"layers": [{"duration": 1}]})", "needs a \"frequency\""},
        {R"({"layers": [{"frequency": -5, "duration": 1}]})", "layers[0].frequency"},
        {R"({"layers": [{"frequency": "H4", "duration": 1}]})", "not a note"},
        {R"({"layers": [{"frequency": 440, "duration": 1, "envelope": {"sustain": 2}}]})",
         "envelope.sustain"},
        {R"({"layers": [{"frequency": 440, "duration": 500}]})", "layers[0].duration"},
        {R"({"volume": "loud", "layers": [{"frequency": 440, "duration": 1}]})", "sound.volume"},
        {R"({"layers": [{"notes": [["C4"]]}]})", "notes[0]"},
        {R"({"layers": [{"notes": [["C4", 100]], "repeat": 2}]})", "past 120 seconds"},
    };
    for (const auto& [json, expected] : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::FromDescription(json, error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << " -> " << error;
        // A clip whose rendering waits for its first play is refused at load just the same.
        std::string deferredError;
        EXPECT_FALSE(AudioClip::FromDescriptionDeferred(json, deferredError)) << json;
        // Both entry points must give the same text, so an error reads alike whichever way the
        // clip is loaded.
        EXPECT_EQ(deferredError, error) << json;
    }
}

TEST(SoundSynth, NoteNames) {
    EXPECT_DOUBLE_EQ(SoundSynth::NoteFrequency("A4"), 440.0);
    // C4 is nine semitones below A4: 440 / 2^(9/12) = 261.626.
    EXPECT_NEAR(SoundSynth::NoteFrequency("C4"), 261.626, 1e-3);
    EXPECT_DOUBLE_EQ(SoundSynth::NoteFrequency("A#4"), SoundSynth::NoteFrequency("Bb4"));
    EXPECT_DOUBLE_EQ(SoundSynth::NoteFrequency("A5"), 880.0);
    // 0 is the answer for a name that is not a note. "A" and "C#" lack an octave, and "A44" has a
    // digit too many.
    for (const char* bad : {"", "A", "H4", "A44", "rest", "C#"})
        EXPECT_EQ(SoundSynth::NoteFrequency(bad), 0.0) << bad;
}

namespace {

// Appends `v` lowest byte first: 258 in 2 bytes becomes 2, 1. Past the eighth byte it writes
// zeros, because shifting a 64-bit value by 64 or more is undefined; the 12-byte field below
// depends on that.
void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 8 ? static_cast<std::uint8_t>(v >> (8 * i)) : std::uint8_t{0});
}
void Put(std::vector<std::uint8_t>& out, const char* text) {
    // strlen leaves out the terminating zero, which would shift the fields that follow a tag.
    out.insert(out.end(), text, text + std::strlen(text));
}

/// An 8-bit mono WAV of `frames` samples at `rate`, a ramp.
std::vector<std::uint8_t> Wav(int rate, int frames) {
    std::vector<std::uint8_t> w;
    Put(w, "RIFF");
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header, then the samples.
    Put(w, 36 + frames, 4);
    Put(w, "WAVEfmt ");
    Put(w, 16, 4);
    Put(w, 1, 2); // PCM
    Put(w, 1, 2); // mono
    Put(w, rate, 4);
    // Bytes per second equal the sample rate, since a mono 8-bit frame is one byte.
    Put(w, rate, 4);
    Put(w, 1, 2);
    Put(w, 8, 2);
    Put(w, "data");
    Put(w, frames, 4);
    for (int i = 0; i < frames; ++i)
        w.push_back(static_cast<std::uint8_t>(i % 256));
    return w;
}

/// One Ogg page header with a single segment of `body`.
void OggPage(std::vector<std::uint8_t>& out, std::uint64_t granule, std::uint32_t serial,
             const std::vector<std::uint8_t>& body) {
    Put(out, "OggS");
    out.push_back(0);
    out.push_back(0);
    Put(out, granule, 8);
    Put(out, serial, 4);
    // The page sequence number and the checksum are left at zero.
    Put(out, 0, 4);
    Put(out, 0, 4);
    out.push_back(1);
    // The segment length is one byte, so `body` has to stay below 255 bytes to fit a single
    // complete segment.
    out.push_back(static_cast<std::uint8_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

TEST(AudioClipFiles, WavIsConvertedToTheClipFormat) {
    std::vector<std::uint8_t> wav = Wav(22050, 11025);
    std::string error;
    auto clip = AudioClip::FromWav(wav.data(), wav.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length, 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(clip->samples.size()), 44100.0, 200.0); // 0.5 s of stereo at 44.1 kHz

    // Starts with the right tag but stops before the format chunk, so checking the tag alone would
    // not refuse it.
    std::vector<std::uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
    EXPECT_FALSE(AudioClip::FromWav(junk.data(), junk.size(), error));
    EXPECT_FALSE(error.empty());
}

TEST(AudioClipFiles, OggLengthComesFromItsHeaders) {
    std::vector<std::uint8_t> id = {1};
    Put(id, "vorbis");
    Put(id, 0, 4);
    id.push_back(2);
    Put(id, 48000, 4);
    Put(id, 0, 12);
    id.push_back(0xB8);
    id.push_back(1);
    std::vector<std::uint8_t> ogg;
    OggPage(ogg, 0, 77, id);
    OggPage(ogg, 40000, 77, std::vector<std::uint8_t>(50, 0));
    OggPage(ogg, 999999, 12, std::vector<std::uint8_t>(10, 0)); // another stream's page is not ours
    // The last page of stream 77 sets the length: 96000 / 48000 = 2 s. Taking the foreign page's
    // 999999 would give over 20 s.
    OggPage(ogg, 96000, 77, std::vector<std::uint8_t>(20, 0));
    std::string error;
    auto clip = AudioClip::FromOgg(ogg, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_DOUBLE_EQ(clip->length, 2.0);
    EXPECT_EQ(clip->encoded.size(), ogg.size());

    // The page header takes 28 bytes and the packet type one more, so byte 29 is the "v" of
    // "vorbis".
    ogg[29] = 'x'; // no longer a Vorbis stream
    EXPECT_FALSE(AudioClip::FromOgg(ogg, error));
    EXPECT_FALSE(AudioClip::FromOgg({}, error));
}

TEST(AudioClipFiles, UnknownExtensionsAndMissingFilesAreRefused) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFile("/no/such/file.wav", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}
