/*
 * Turns a JSON sound description into 16-bit stereo samples, or just counts its frames. Measure
 * and Render both start with ReadPlan, which checks the description and has ReadLayer turn each
 * layer into voices with a start, a gate and a frequency. RenderVoice then adds the voices one by
 * one into shared left and right float buffers, and only after the last one are the sums scaled,
 * clamped and rounded. Nothing is kept between calls and noise comes from seeded generators, so a
 * repeated call gives the same samples. The first error found ends the reading and is the one
 * reported.
 */
#include "engine/audio/SoundSynth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

// Some error messages below repeat these limits as plain text (64 layers, 4096 notes, 20000 Hz),
// so a changed limit needs its message changed too.
constexpr std::size_t kMaxLayers = 64;
constexpr std::size_t kMaxNotes = 4096;
constexpr int kMaxRepeat = 256;
constexpr double kMaxFrequency = 20000.0;
constexpr double kMaxEnvelopeStage = 10.0;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Stage times are in seconds, sustain is a level from 0 to 1. The defaults hold for keys the
// description leaves out; their short attack and release keep a note from beginning or ending with
// a jump, which would be heard as a click.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.01;

    /// Level while the note is held, `t` seconds after it started.
    double Held(double t) const {
        // A zero attack or decay never reaches its division, because the test before it already
        // fails.
        if (t < attack)
            return t / attack;
        // A straight fall from 1 to sustain: with attack 0.1, decay 0.2 and sustain 0.5, t = 0.2
        // gives 1 - 0.5 * 0.1 / 0.2 = 0.75.
        if (t < attack + decay)
            return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        return sustain;
    }
    double At(double t, double gate) const {
        if (t < gate)
            return Held(t);
        if (release <= 0.0)
            return 0.0;
        double r = (t - gate) / release;
        // The fade starts from the level reached at the gate, not from sustain, so a note shorter
        // than its attack does not jump: attack 0.01 and gate 0.005 fade from 0.5.
        return r >= 1.0 ? 0.0 : Held(gate) * (1.0 - r);
    }
};

/// One sounding stretch of a layer: the whole layer, or one note of its melody.
struct Voice {
    double start = 0.0;
    // Seconds the note is held; the release is added on top.
    double gate = 0.0;
    // In Hz. It can be 0 for noise, which then draws a new value for each sample.
    double frequency = 0.0;
    double frequencyEnd = 0.0;
    double volume = 1.0;
};

struct Layer {
    Wave wave = Wave::Sine;
    bool exponential = false;
    // Share of each period that a square wave spends high.
    double duty = 0.5;
    double volume = 1.0;
    // From -1 (left only) to 1 (right only).
    double pan = 0.0;
    double vibratoRate = 0.0;
    // A fraction of the frequency: 0.02 swings 440 Hz by 8.8 Hz either way.
    double vibratoDepth = 0.0;
    std::uint32_t seed = 1;
    Envelope envelope;
    std::vector<Voice> voices;
};

struct Reader {
    std::string error;

    // Returns false in every case, so a check can report and return in one statement. A later
    // failure does not replace the first message.
    bool Fail(const std::string& where, const std::string& why) {
        if (error.empty())
            error = where + ": " + why;
        return false;
    }

    // A missing key succeeds and leaves `out` untouched, so the caller puts the default there
    // first. Both limits are inclusive.
    bool Number(const Json& obj, const char* key, const std::string& where, double lo, double hi,
                double& out) {
        auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!it->is_number())
            return Fail(where + "." + key, "must be a number");
        double v = it->get<double>();
        if (!std::isfinite(v) || v < lo || v > hi)
            return Fail(where + "." + key,
                        "must be within " + Short(lo) + " .. " + Short(hi) + ", got " + Short(v));
        out = v;
        return true;
    }

    /// A frequency in Hz, or a note name.
    bool Frequency(const Json& value, const std::string& where, double& out) {
        if (value.is_number()) {
            double v = value.get<double>();
            if (!std::isfinite(v) || v <= 0.0 || v > kMaxFrequency)
                return Fail(where, "frequency must be above 0 and at most 20000 Hz, got " + Short(v));
            out = v;
            return true;
        }
        if (value.is_string()) {
            // Names need no upper limit: the highest, B#9, is about 16744 Hz. A result of 0 means
            // the text is not a note.
            out = SoundSynth::NoteFrequency(value.get<std::string>());
            if (out <= 0.0)
                return Fail(where, "'" + value.get<std::string>() + "' is not a note (like A4 or C#5)");
            return true;
        }
        return Fail(where, "must be a frequency in Hz or a note name");
    }

    static std::string Short(double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return buffer;
    }
};

// Absent keys keep the defaults already in `layer`. A clipDuration of 0 means the sound gives
// none. On false the reason is in `r` and the layer may be partly filled.
bool ReadLayer(Reader& r, const Json& j, const std::string& where, double clipDuration, Layer& layer) {
    if (!j.is_object())
        return r.Fail(where, "must be an object");
    std::string wave = "sine";
    if (auto it = j.find("waveform"); it != j.end()) {
        if (!it->is_string())
            return r.Fail(where + ".waveform", "must be a string");
        wave = it->get<std::string>();
    }
    if (wave == "sine")
        layer.wave = Wave::Sine;
    else if (wave == "square")
        layer.wave = Wave::Square;
    else if (wave == "triangle")
        layer.wave = Wave::Triangle;
    else if (wave == "saw")
        layer.wave = Wave::Saw;
    else if (wave == "noise")
        layer.wave = Wave::Noise;
    else
        return r.Fail(where + ".waveform", "'" + wave + "' is not one of sine, square, triangle, saw, noise");

    if (auto it = j.find("sweep"); it != j.end()) {
        if (*it == "exponential")
            layer.exponential = true;
        else if (*it != "linear")
            return r.Fail(where + ".sweep", "must be \"linear\" or \"exponential\"");
    }
    double start = 0.0;
    // Marks a duration that was not given; a given one is at least 0.0001.
    double duration = -1.0;
    double seed = 1.0;
    if (!r.Number(j, "duty", where, 0.01, 0.99, layer.duty) ||
        !r.Number(j, "volume", where, 0.0, 1.0, layer.volume) ||
        !r.Number(j, "pan", where, -1.0, 1.0, layer.pan) ||
        !r.Number(j, "start", where, 0.0, SoundSynth::kMaxDuration, start) ||
        !r.Number(j, "duration", where, 0.0001, SoundSynth::kMaxDuration, duration) ||
        !r.Number(j, "seed", where, 0.0, 4294967295.0, seed))
        return false;
    // The upper limit above is the largest 32-bit value, so the cast cannot overflow. A fraction
    // is dropped.
    layer.seed = static_cast<std::uint32_t>(seed);

    if (auto it = j.find("envelope"); it != j.end()) {
        if (!it->is_object())
            return r.Fail(where + ".envelope", "must be an object");
        std::string at = where + ".envelope";
        Envelope& e = layer.envelope;
        if (!r.Number(*it, "attack", at, 0.0, kMaxEnvelopeStage, e.attack) ||
            !r.Number(*it, "decay", at, 0.0, kMaxEnvelopeStage, e.decay) ||
            !r.Number(*it, "sustain", at, 0.0, 1.0, e.sustain) ||
            !r.Number(*it, "release", at, 0.0, kMaxEnvelopeStage, e.release))
            return false;
    }
    if (auto it = j.find("vibrato"); it != j.end()) {
        if (!it->is_object())
            return r.Fail(where + ".vibrato", "must be an object");
        if (!r.Number(*it, "rate", where + ".vibrato", 0.0, 50.0, layer.vibratoRate) ||
            !r.Number(*it, "depth", where + ".vibrato", 0.0, 1.0, layer.vibratoDepth))
            return false;
    }

    double frequency = 0.0;
    double frequencyEnd = 0.0;
    if (auto it = j.find("frequency"); it != j.end() && !r.Frequency(*it, where + ".frequency", frequency))
        return false;
    if (auto it = j.find("frequencyEnd");
        it != j.end() && !r.Frequency(*it, where + ".frequencyEnd", frequencyEnd))
        return false;

    auto notes = j.find("notes");
    if (notes == j.end()) {
        if (frequency <= 0.0 && layer.wave != Wave::Noise)
            return r.Fail(where, "needs a \"frequency\" or \"notes\"");
        if (duration < 0.0) {
            if (clipDuration <= 0.0)
                return r.Fail(where, "needs a \"duration\" (the sound gives none)");
            // The release is taken off so that the tail ends together with the sound: 2 s with
            // start 0.5 and release 0.1 leaves a gate of 1.4 s.
            duration = clipDuration - start - layer.envelope.release;
            if (duration <= 0.0)
                return r.Fail(where, "starts after the sound's duration");
        }
        Voice v;
        v.start = start;
        v.gate = duration;
        v.frequency = frequency;
        v.frequencyEnd = frequencyEnd > 0.0 ? frequencyEnd : frequency;
        layer.voices.push_back(v);
        return true;
    }

    // A melody: each note plays the layer's waveform and envelope, one after the other.
    if (!notes->is_array() || notes->empty())
        return r.Fail(where + ".notes", "must be a non-empty array");
    if (notes->size() > kMaxNotes)
        return r.Fail(where + ".notes", "has more than 4096 notes");
    double repeat = 1.0;
    if (!r.Number(j, "repeat", where, 1.0, kMaxRepeat, repeat))
        return false;
    double t = start;
    // `t` runs on from pass to pass. A fractional repeat is cut down, so 2.9 plays the melody
    // twice.
    for (int pass = 0; pass < static_cast<int>(repeat); ++pass) {
        for (std::size_t i = 0; i < notes->size(); ++i) {
            const Json& n = (*notes)[i];
            std::string at = where + ".notes[" + std::to_string(i) + "]";
            // The size is tested before n[1] is read, because indexing a const JSON array out of
            // range is undefined.
            if (!n.is_array() || n.size() < 2 || n.size() > 3 || !n[1].is_number())
                return r.Fail(at, "must be [note or Hz, length in seconds] or [note, length, volume]");
            double length = n[1].get<double>();
            if (!std::isfinite(length) || length <= 0.0 || length > SoundSynth::kMaxDuration)
                return r.Fail(at, "length must be above 0 and at most 120 seconds");
            // Tested before Frequency, which refuses 0. A rest adds time but no voice, so rests at
            // the end of a melody do not lengthen a sound that has no duration of its own.
            bool rest =
                (n[0].is_string() && (n[0] == "rest" || n[0] == "-")) || (n[0].is_number() && n[0] == 0);
            if (!rest) {
                Voice v;
                v.start = t;
                v.gate = length;
                if (!r.Frequency(n[0], at, v.frequency))
                    return false;
                // A note holds one pitch; the layer's own frequency, frequencyEnd and duration
                // have no effect on a melody.
                v.frequencyEnd = v.frequency;
                if (n.size() == 3) {
                    if (!n[2].is_number() || n[2].get<double>() < 0.0 || n[2].get<double>() > 1.0)
                        return r.Fail(at, "volume must be within 0 .. 1");
                    v.volume = n[2].get<double>();
                }
                layer.voices.push_back(v);
            }
            // Only the length counts here, so a note's release sounds over the start of the next
            // note.
            t += length;
            if (t > SoundSynth::kMaxDuration)
                return r.Fail(where + ".notes", "the melody runs past 120 seconds");
        }
    }
    return true;
}

// `phase` is the position within one period, from 0 to just below 1, and the result lies within -1
// .. 1. The triangle is -1 at phase 0, 0 at 0.25 and 1 at 0.5.
double WaveAt(Wave wave, double phase, double duty) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * std::numbers::pi * phase);
    case Wave::Square:
        return phase < duty ? 1.0 : -1.0;
    case Wave::Triangle:
        return 1.0 - 4.0 * std::abs(phase - 0.5);
    case Wave::Saw:
        return 2.0 * phase - 1.0;
    case Wave::Noise:
        return 0.0; // handled by the caller
    }
    return 0.0;
}

// Adds to what the buffers already hold, so voices may overlap. Both buffers must have the same
// size; whatever runs past their end is cut off.
void RenderVoice(const Layer& layer, const Voice& v, std::uint32_t seed, int sampleRate,
                 std::vector<float>& left, std::vector<float>& right) {
    const double sr = sampleRate;
    const double span = v.gate + layer.envelope.release;
    const std::size_t first = static_cast<std::size_t>(std::llround(v.start * sr));
    const std::size_t count = static_cast<std::size_t>(std::ceil(span * sr));
    const std::size_t total = left.size();
    // Balance, not constant power: a centred layer keeps its full level in both ears.
    const double gainL = std::min(1.0, 1.0 - layer.pan) * layer.volume * v.volume;
    // Pan 0.5 gives factors of 0.5 left and 1 right. Panning lowers the far side and never raises
    // the near one.
    const double gainR = std::min(1.0, 1.0 + layer.pan) * layer.volume * v.volume;
    const bool sweep = v.frequencyEnd != v.frequency;
    double phase = 0.0;
    // Seed 0 is replaced by 1, so the two sound the same.
    std::uint32_t rng = seed ? seed : 1;
    double noise = 0.0;
    auto nextNoise = [&rng] {
        // Relies on unsigned arithmetic wrapping at 32 bits. The low 8 bits, the least random ones
        // in this kind of generator, are dropped; the other 24 are mapped to -1 up to just below
        // 1.
        rng = rng * 1664525u + 1013904223u;
        return static_cast<double>(rng >> 8) / static_cast<double>(1u << 23) - 1.0;
    };
    for (std::size_t k = 0; k < count && first + k < total; ++k) {
        double t = static_cast<double>(k) / sr;
        double f = v.frequency;
        if (sweep) {
            // The end frequency is reached when the release ends, not at the gate. Halfway from
            // 200 to 800 Hz a linear sweep is at 500 and an exponential one at 400, the same ratio
            // from either end.
            double p = std::min(1.0, t / span);
            f = layer.exponential ? v.frequency * std::pow(v.frequencyEnd / v.frequency, p)
                                  : v.frequency + (v.frequencyEnd - v.frequency) * p;
        }
        if (layer.vibratoDepth > 0.0)
            f *= 1.0 + layer.vibratoDepth * std::sin(2.0 * std::numbers::pi * layer.vibratoRate * t);
        double s;
        if (layer.wave == Wave::Noise) {
            // Noise with a frequency holds each value for one period: the pitched hiss of old consoles.
            if (k == 0 || f <= 0.0) {
                noise = nextNoise();
            } else {
                phase += f / sr;
                // At 44100 samples a second, 11025 Hz adds 0.25 per sample, so each value is held
                // for four samples.
                if (phase >= 1.0) {
                    phase -= std::floor(phase);
                    noise = nextNoise();
                }
            }
            s = noise;
        } else {
            s = WaveAt(layer.wave, phase, layer.duty);
            // The phase is summed step by step instead of taken from f * t, so a sweep or vibrato
            // bends the pitch without a jump in the wave.
            phase += f / sr;
            phase -= std::floor(phase);
        }
        double level = s * layer.envelope.At(t, v.gate);
        left[first + k] += static_cast<float>(level * gainL);
        right[first + k] += static_cast<float>(level * gainR);
    }
}

} // namespace

// Takes a letter in either case, an optional # or b, and a one-digit octave with an optional
// minus, such as C#-1. Returns the frequency in Hz, or 0 for any other text.
double SoundSynth::NoteFrequency(const std::string& name) {
    if (name.size() < 2 || name.size() > 4)
        return 0.0;
    // Semitones above C, the note at which octave numbers change.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        return 0.0;
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= name.size())
        return 0.0;
    bool negative = name[i] == '-';
    if (negative)
        ++i;
    // The length is compared first, so a name that ends after the minus is refused before name[i]
    // is read as a digit.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return 0.0;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    // A4 gives (4 + 1) * 12 + 9 = 69, which is 440 Hz, and C4 gives 60, about 261.63 Hz.
    // Accidentals may cross the octave: Cb4 gives 59, the same as B3.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

/// A description read and checked, ready to render.
struct Plan {
    std::vector<Layer> layers;
    double duration = 0.0;
    double volume = 1.0;
    std::size_t frames = 0;
};

// `plan` is written only once the whole description has passed; on failure it stays as it was and
// `error` holds the reason.
bool ReadPlan(const Json& description, int sampleRate, Plan& plan, std::string& error) {
    Reader r;
    if (!description.is_object()) {
        error = "a sound description must be a JSON object";
        return false;
    }
    double duration = 0.0;
    double volume = 1.0;
    if (!r.Number(description, "duration", "sound", 0.001, SoundSynth::kMaxDuration, duration) ||
        !r.Number(description, "volume", "sound", 0.0, 1.0, volume)) {
        error = r.error;
        return false;
    }
    auto layersIt = description.find("layers");
    if (layersIt == description.end() || !layersIt->is_array() || layersIt->empty()) {
        error = "sound.layers: must be a non-empty array";
        return false;
    }
    if (layersIt->size() > kMaxLayers) {
        error = "sound.layers: more than 64 layers";
        return false;
    }
    std::vector<Layer> layers(layersIt->size());
    double end = 0.0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!ReadLayer(r, (*layersIt)[i], "layers[" + std::to_string(i) + "]", duration, layers[i])) {
            error = r.error;
            return false;
        }
        // Finds when the last release ends, which is the length of a sound without a duration.
        for (const Voice& v : layers[i].voices)
            end = std::max(end, v.start + v.gate + layers[i].envelope.release);
    }
    // An explicit duration cuts or pads the sound exactly (music loops need their exact length).
    if (duration <= 0.0)
        duration = end;
    // A description without a duration whose melodies are all rests arrives here with 0.
    if (duration <= 0.0 || duration > SoundSynth::kMaxDuration) {
        error = "sound: the layers give no length, or one over 120 seconds";
        return false;
    }

    plan.layers = std::move(layers);
    plan.duration = duration;
    plan.volume = volume;
    plan.frames = static_cast<std::size_t>(std::llround(duration * sampleRate));
    return true;
}

} // namespace

// Runs the same checks and rounding as Render without making samples, so for the same description
// and rate the count matches what Render writes. On failure `frames` is 0.
bool SoundSynth::Measure(const Json& description, int sampleRate, std::size_t& frames, std::string& error) {
    Plan plan;
    frames = 0;
    if (!ReadPlan(description, sampleRate, plan, error))
        return false;
    frames = plan.frames;
    return true;
}

// `stereo` receives left and right samples in turn, and is left empty on failure.
bool SoundSynth::Render(const Json& description, int sampleRate, std::vector<std::int16_t>& stereo,
                        std::string& error) {
    stereo.clear();
    Plan plan;
    if (!ReadPlan(description, sampleRate, plan, error))
        return false;
    const std::size_t frames = plan.frames;
    const double volume = plan.volume;
    std::vector<Layer>& layers = plan.layers;
    // Floats let the sum go beyond 1 while voices are added: two full-level layers reach 2.0, and
    // a sound volume of 0.5 brings that back to 1.0 before the clamp.
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(frames, 0.0f);
    // Each voice gets its own seed, so the noise notes of a melody differ: layer seed 1 gives 1,
    // 7920, 15839 and so on.
    for (std::size_t i = 0; i < layers.size(); ++i)
        for (std::size_t v = 0; v < layers[i].voices.size(); ++v)
            RenderVoice(layers[i], layers[i].voices[v],
                        layers[i].seed + static_cast<std::uint32_t>(v) * 7919u, sampleRate, left, right);

    stereo.resize(frames * 2);
    for (std::size_t k = 0; k < frames; ++k) {
        float l = std::clamp(left[k] * static_cast<float>(volume), -1.0f, 1.0f);
        float rr = std::clamp(right[k] * static_cast<float>(volume), -1.0f, 1.0f);
        // Scaling by 32767 on both sides keeps full level within 16 bits; the lowest value written
        // is -32767.
        stereo[2 * k] = static_cast<std::int16_t>(std::lround(l * 32767.0f));
        stereo[2 * k + 1] = static_cast<std::int16_t>(std::lround(rr * 32767.0f));
    }
    return true;
}

} // namespace eng
