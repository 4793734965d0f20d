/*
 * Appends an entry to one call log for each play, volume, stop and pause change, and passes all
 * but volume on to the null backend, whose clock decides when a voice ends. The queries read the
 * log and change nothing, so they also answer for voices that have ended.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace eng {

bool RecordingAudioBackend::Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) {
    calls.push_back(AudioCall{Time::unscaledTime(), "play", voice, clip.address, volume, loop, music});
    return NullAudioBackend::Play(voice, clip, volume, loop, music);
}

void RecordingAudioBackend::SetVolume(int voice, float volume) {
    calls.push_back(AudioCall{Time::unscaledTime(), "volume", voice, {}, volume, false, false});
}

void RecordingAudioBackend::Stop(int voice) {
    calls.push_back(AudioCall{Time::unscaledTime(), "stop", voice, {}, 0.0f, false, false});
    NullAudioBackend::Stop(voice);
}

void RecordingAudioBackend::SetPaused(bool paused) {
    calls.push_back(AudioCall{Time::unscaledTime(), paused ? "pause" : "resume", 0, {}, 0.0f, false, false});
    NullAudioBackend::SetPaused(paused);
}

int RecordingAudioBackend::VoiceOf(const std::string& clip) const {
    // Searched from the newest call back, so a clip played as voice 3 and later as voice 7 gives
    // 7.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->op == "play" && it->clip == clip)
            return it->voice;
    return 0;
}

std::vector<float> RecordingAudioBackend::VolumesOf(int voice) const {
    std::vector<float> out;
    for (const AudioCall& c : calls)
        if (c.voice == voice && (c.op == "play" || c.op == "volume"))
            out.push_back(c.volume);
    return out;
}

bool RecordingAudioBackend::WasStopped(int voice) const {
    // Only an explicit Stop counts; a voice that reaches its clip's end leaves no entry.
    for (const AudioCall& c : calls)
        if (c.voice == voice && c.op == "stop")
            return true;
    return false;
}

} // namespace eng
