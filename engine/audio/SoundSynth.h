#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

/// Renders a sound from a short text description (JSON: layers of waveforms with frequency sweeps, ADSR
/// envelopes and optional melodies) into 16-bit stereo PCM. The format is in docs/content-formats.md,
/// section "Sounds". Rendering is deterministic: the same description gives the same samples.
class SoundSynth {
public:
    /// Longest sound a description may ask for, in seconds.
    static constexpr double kMaxDuration = 120.0;

    /// Fills `stereo` (interleaved left, right) at `sampleRate`. False with the field and reason in `error`.
    static bool Render(const nlohmann::ordered_json& description, int sampleRate,
                       std::vector<std::int16_t>& stereo, std::string& error);

    /// Reads and checks a description as Render does, without rendering: the sound's length in frames
    /// (the number of left/right pairs Render would give). False with the reason in `error`.
    static bool Measure(const nlohmann::ordered_json& description, int sampleRate, std::size_t& frames,
                        std::string& error);

    /// A note name ("A4", "C#5", "Eb3") as a frequency in Hz; 0 when it is not a note.
    static double NoteFrequency(const std::string& name);
};

} // namespace eng
