#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
class RecordingAudioBackend;

struct AudioOptions {
    enum class Backend {
        Auto,      ///< the sound device in a window (opened on a worker thread), the null backend headless
        Device,    ///< the sound device (SDL2_mixer), silent when there is none
        Null,      ///< silent, keeps time
        Recording, ///< silent, keeps time, records every call (tests)
    };
    Backend backend = Backend::Auto;
    bool headless = true;
    /// When set, every voice is mixed into this WAV file instead of sounding (MixingAudioBackend),
    /// whatever `backend` says.
    std::string outputFile;
};

/// Chooses and opens the backend and adds the audio step (fades, ends, pause) to FramePhase::LateUpdate.
/// Returns false when the device was asked for and could not open, or the output file cannot be written:
/// the game then runs silent, with one log line saying why, and every call still keeps its state.
/// `Auto` in a window does not wait for the device: SDL's audio starts at once, the device is opened on a
/// worker thread (DeferredAudioBackend), and what plays meanwhile moves to the device when it is open, or
/// goes on silently when there is none (the log line then comes when the probe ends, and the result is
/// true as long as SDL's audio started).
bool InitAudio(Engine& engine, const AudioOptions& options);

/// The audio facade: sound effects and music by clip id, routed to named outputs with volumes.
///
/// - A voice's volume on the device is its own volume x its fade x its output's volume x the "Master"
///   output's volume. Outputs are created on first use at volume 1.
/// - Music plays on two streams, so one track can fade out while the next fades in. Each stream is known by
///   a music id (the track id unless given), under which it can be stopped. A third track cuts the stream
///   that is fading out (or the older one) to make room.
/// - Playing music under an id that is already playing the same track keeps it playing (a fade-out in
///   progress turns back into a fade-in); the same id with another track cross-fades to the new track.
/// - Fades run on real time, so music fades while the game is paused; they stop while the application is.
/// Main thread only.
class AudioSystem {
public:
    static constexpr const char* kSoundOutput = "Sound";
    static constexpr const char* kMusicOutput = "Music";
    static constexpr const char* kMasterOutput = "Master";

    /// Volume 0..1 (outside values are clamped; NaN is 0).
    static void SetOutputVolume(const std::string& output, float volume);
    static float GetOutputVolume(const std::string& output);

    /// Starts a sound effect; returns its handle (0 when the clip cannot be found or played).
    static int PlaySound(const std::string& clipId, float volume = 1.0f, bool loop = false,
                         const std::string& output = kSoundOutput, float fadeInSeconds = 0.0f);
    /// Stops a voice (effect or music), at once or fading out. Unknown or finished handles are ignored.
    static void StopSound(int handle, float fadeOutSeconds = 0.0f);
    static void StopAllSounds();
    static bool IsPlaying(int handle);
    /// Changes a voice's own volume (0..1).
    static void SetVoiceVolume(int handle, float volume);

    /// Starts a music track fading in; returns its handle (0 on failure). See the class comment for ids.
    static int PlayMusic(const std::string& trackId, float fadeInSeconds = 0.0f,
                         const std::string& output = kMusicOutput, float volume = 1.0f, bool loop = true,
                         const std::string& musicId = {});
    /// Stops every music stream, fading out.
    static void StopMusic(float fadeOutSeconds = 0.0f);
    /// Stops the music playing under `musicId`, fading out; nothing when none is.
    static void StopMusic(const std::string& musicId, float fadeOutSeconds);
    /// The id of the music that is playing and not fading out, or empty.
    static std::string CurrentMusic();
    /// True while music plays under the id and is not fading out.
    static bool IsMusicPlaying(const std::string& musicId);

    /// Makes a clip playable under an id without the catalogue (tests, clips made at run time).
    static void RegisterClip(const std::string& id, std::shared_ptr<AudioClip> clip);
    /// Loads a clip now, so its first play does not wait for the load. False when it cannot be loaded.
    static bool Preload(const std::string& clipId);

    /// Pauses every voice (the application went to the background); fades wait too.
    static void SetPaused(bool paused);
    static bool paused();

    /// Advances fades by `realSeconds`, drops voices that ended and pushes volume changes. The frame step.
    static void Update(double realSeconds);

    /// Voices playing or fading out.
    static int activeVoiceCount();
    static const char* backendName();
    /// True when sound reaches a device.
    static bool audible();
    /// The recording backend when it is the one in use, else null.
    static RecordingAudioBackend* recorder();
    /// Replaces the backend (stopping every voice); null installs the null backend.
    static void UseBackend(std::unique_ptr<AudioBackend> backend);
    /// Stops everything, closes the device and forgets clips and output volumes.
    static void Shutdown();
};

} // namespace eng
