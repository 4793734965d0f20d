/*
 * Keeps a clock for each voice: Play sets it to zero, Update moves it on unless paused, and
 * Finished compares it with the clip's length.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace eng {

bool NullAudioBackend::Play(int voice, const AudioClip& clip, float, bool loop, bool) {
    voices[voice] = Voice{clip.length, 0.0, loop};
    return true;
}

void NullAudioBackend::SetVolume(int, float) {}

void NullAudioBackend::Stop(int voice) {
    voices.erase(voice);
}

bool NullAudioBackend::Finished(int voice) {
    auto it = voices.find(voice);
    // Stopped voices and those already reported as finished are no longer in the map, so they read
    // as finished too.
    if (it == voices.end())
        return true;
    if (it->second.loop || it->second.position < it->second.length)
        return false;
    voices.erase(it);
    return true;
}

void NullAudioBackend::SetPaused(bool paused) {
    isPaused = paused;
}

void NullAudioBackend::Update(double realSeconds) {
    if (isPaused)
        return;
    for (auto& [id, v] : voices)
        v.position += realSeconds;
}

} // namespace eng
