/*
 * Keeps a list of voices in one process-wide state and mirrors it into whichever backend is
 * installed. A play call resolves an id to a clip, starts it on the backend and then records the
 * voice, whose id is the caller's handle. Volume changes are pushed at once, while fades just set
 * a target and a rate that Update works off. Update runs from the hook InitAudio adds; without it
 * fades stand still and ended voices stay listed. The state has no lock, so calls must come from
 * one thread.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/assets/Assets.h"
#include "engine/audio/DeferredAudioBackend.h"
#include "engine/audio/MixingAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace eng {

namespace {

constexpr std::size_t kMusicStreams = 2;

// One playing clip as the facade sees it. The shared pointer keeps the clip alive for as long as
// the voice is listed, which backends holding a plain pointer to it depend on.
struct Voice {
    int id = 0;
    std::shared_ptr<AudioClip> clip;
    std::string output;
    float volume = 1.0f;
    bool music = false;
    // The name the stream is stopped and looked up by; `trackId` is the clip it plays. PlayMusic
    // compares both to tell "same track again" from "new track under this id".
    std::string musicId;
    std::string trackId;
    /// 0..1, moved toward `fadeTarget` at `fadeRate` per second of real time.
    float fade = 1.0f;
    float fadeTarget = 1.0f;
    float fadeRate = 0.0f;
    /// Fading out: the voice stops when the fade reaches 0.
    bool stopping = false;
    /// The volume the backend was last given.
    float pushed = -1.0f;
};

struct AudioState {
    // Holds a backend from the start, and UseBackend puts a null one in when given none, so
    // callers use it without a check.
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    std::vector<Voice> voices;
    std::map<std::string, float> outputs;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
    /// Ids that could not be loaded; asked again only after Shutdown or RegisterClip.
    std::set<std::string> missing;
    // Starts at 1 because 0 means "no voice" to callers and in MakeRoomForMusic. Shutdown does not
    // reset it, so numbering goes on and an old handle does not name a new voice.
    int nextId = 1;
    bool paused = false;
    /// The engine's pause as the audio step last saw it.
    bool enginePaused = false;
    // Counts InitAudio calls; a hook carrying an older number does nothing.
    int generation = 0;
};

AudioState& S() {
    static AudioState state;
    return state;
}

float Clamp01(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
} // NaN comes out as 0

// An output nobody has set reads as full volume, and reading it adds no entry.
float OutputVolume(const std::string& output) {
    const auto& outputs = S().outputs;
    auto it = outputs.find(output);
    return it == outputs.end() ? 1.0f : it->second;
}

// A voice routed straight to the master output has that volume applied once, not squared. For
// example volume 0.8, fade 0.5, output 0.5 and master 1 give 0.2.
float Effective(const Voice& v) {
    float master = v.output == AudioSystem::kMasterOutput ? 1.0f : OutputVolume(AudioSystem::kMasterOutput);
    return Clamp01(v.volume) * Clamp01(v.fade) * OutputVolume(v.output) * master;
}

Voice* FindVoice(int id) {
    for (Voice& v : S().voices)
        if (v.id == id)
            return &v;
    return nullptr;
}

// Skips changes too small to hear, sparing the backend a call per voice per frame. `pushed` moves
// only when a value is sent, so a slow fade adds up until it passes the threshold.
void Push(Voice& v) {
    float volume = Effective(v);
    if (std::abs(volume - v.pushed) <= 1e-4f)
        return;
    v.pushed = volume;
    S().backend->SetVolume(v.id, volume);
}

void PushAll() {
    for (Voice& v : S().voices)
        Push(v);
}

// Sets the rate from the distance still to go, so the fade takes `seconds` wherever it starts:
// from 0.4 to 1 in 2 seconds is 0.3 per second. Zero, negative or NaN seconds jump to the target.
void FadeTo(Voice& v, float target, float seconds) {
    v.fadeTarget = target;
    if (!(seconds > 0.0f)) {
        v.fade = target;
        v.fadeRate = 0.0f;
    } else {
        v.fadeRate = std::abs(target - v.fade) / seconds;
    }
}

void StopNow(int id) {
    AudioState& s = S();
    auto it = std::find_if(s.voices.begin(), s.voices.end(), [id](const Voice& v) { return v.id == id; });
    if (it == s.voices.end())
        return;
    // The backend lets go first: erasing the voice may release the last reference to the clip it
    // is playing.
    s.backend->Stop(id);
    s.voices.erase(it);
}

void StopVoice(int id, float fadeOutSeconds) {
    Voice* v = FindVoice(id);
    if (!v)
        return;
    // A voice already at fade 0 has nothing left to fade, so it ends now instead of holding its
    // stream until the next Update.
    if (!(fadeOutSeconds > 0.0f) || v->fade <= 0.0f) {
        StopNow(id);
        return;
    }
    v->stopping = true;
    FadeTo(*v, 0.0f, fadeOutSeconds);
}

// Registered and earlier loaded clips win over the catalogue. A failed id is remembered, so a
// sound asked for every frame costs one load attempt and one warning; an empty id fails quietly.
std::shared_ptr<AudioClip> Resolve(const std::string& id) {
    AudioState& s = S();
    if (auto it = s.clips.find(id); it != s.clips.end())
        return it->second;
    if (id.empty() || s.missing.count(id))
        return nullptr;
    auto clip = Assets::LoadSync<AudioClip>(id);
    if (!clip) {
        // The loader said why; this says what it costs, once per id, however often the game asks.
        s.missing.insert(id);
        Log::Warning("Audio: sound '" + id + "' cannot be loaded; it stays silent");
        return nullptr;
    }
    s.clips[id] = clip;
    return clip;
}

// Computes the first volume before Play, so a voice that fades in starts silent instead of
// sounding at full level until the next Update. When the backend refuses, no voice is recorded and
// 0 goes back, though the id is used up.
int Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, const std::string& output,
          bool music, float fadeInSeconds, const std::string& musicId, const std::string& trackId) {
    AudioState& s = S();
    Voice v;
    v.id = s.nextId++;
    v.clip = clip;
    v.output = output;
    v.volume = Clamp01(volume);
    v.music = music;
    v.musicId = musicId;
    v.trackId = trackId;
    v.fade = fadeInSeconds > 0.0f ? 0.0f : 1.0f;
    FadeTo(v, 1.0f, fadeInSeconds);
    v.pushed = Effective(v);
    if (!s.backend->Play(v.id, *clip, v.pushed, loop, music))
        return 0;
    s.voices.push_back(std::move(v));
    return s.voices.back().id;
}

// Returns ids, oldest first, rather than pointers, so callers can stop voices while walking the
// result; stopping erases from the voice list.
std::vector<int> MusicVoices(bool includeStopping) {
    std::vector<int> ids;
    for (const Voice& v : S().voices)
        if (v.music && (includeStopping || !v.stopping))
            ids.push_back(v.id);
    return ids;
}

/// Frees a music stream for a new track: the quietest fading-out one goes first, else the oldest.
void MakeRoomForMusic() {
    while (MusicVoices(true).size() >= kMusicStreams) {
        int victim = 0;
        // Above the highest fade of 1, so the first fading-out stream found is taken as a
        // candidate. With two at 0.7 and 0.2, the one at 0.2 is cut.
        float quietest = 2.0f;
        for (const Voice& v : S().voices)
            if (v.music && v.stopping && v.fade < quietest) {
                quietest = v.fade;
                victim = v.id;
            }
        if (victim == 0)
            victim = MusicVoices(true).front();
        StopNow(victim);
    }
}

void NoDevice(const std::string& why) {
    Log::Warning("Audio: no sound device (" + why + "); the game runs silent");
}

void ForgetVoices() {
    AudioState& s = S();
    for (const Voice& v : s.voices)
        s.backend->Stop(v.id);
    s.voices.clear();
}

} // namespace

// An output file takes precedence over the backend choice. Only `Auto` opens the device in the
// background; asking for `Device` by name opens it before returning, so the result then tells
// whether it worked.
bool InitAudio(Engine& engine, const AudioOptions& options) {
    AudioSystem::Shutdown();
    AudioOptions::Backend choice = options.backend;
    if (choice == AudioOptions::Backend::Auto)
        choice = options.headless ? AudioOptions::Backend::Null : AudioOptions::Backend::Device;
    bool ok = true;
    if (!options.outputFile.empty()) {
        std::string error;
        if (auto mixer = MixingAudioBackend::Open(options.outputFile, error)) {
            AudioSystem::UseBackend(std::move(mixer));
        } else {
            Log::Error("Audio: the mixed output is not written (" + error + ")");
            ok = false;
        }
    } else if (choice == AudioOptions::Backend::Device && options.backend == AudioOptions::Backend::Auto) {
        // A window opens the device on a worker thread: SDL's probe of a machine without sound takes up to
        // a tenth of a second, which the first frames need not wait for.
        std::string error;
        if (SdlAudioBackend::Prepare(error)) {
            AudioSystem::UseBackend(std::make_unique<DeferredAudioBackend>(
                [](std::string& why) -> std::unique_ptr<AudioBackend> {
                    return SdlAudioBackend::OpenPrepared(why);
                },
                [](AudioBackend* opened, const std::string& why) {
                    if (opened)
                        return;
                    SdlAudioBackend::Unprepare();
                    NoDevice(why);
                }));
        } else {
            NoDevice(error);
            ok = false;
        }
    } else if (choice == AudioOptions::Backend::Device) {
        std::string error;
        if (auto device = SdlAudioBackend::Open(error)) {
            AudioSystem::UseBackend(std::move(device));
        } else {
            NoDevice(error);
            ok = false;
        }
    } else if (choice == AudioOptions::Backend::Recording) {
        AudioSystem::UseBackend(std::make_unique<RecordingAudioBackend>());
    }

    int generation = ++S().generation;
    S().enginePaused = engine.Paused();
    Engine* owner = &engine;
    // The frame loop copies its hooks every frame, so what the hook remembers lives in the state.
    engine.AddHook(
        FramePhase::LateUpdate,
        [generation, owner] {
            // The generation is compared before `owner` is touched. After a second InitAudio the
            // earlier hook drops out here, which keeps fades from advancing twice per frame.
            AudioState& s = S();
            if (s.generation != generation)
                return;
            // The application's pause (minimised, in the background) silences everything until it resumes.
            if (owner->Paused() != s.enginePaused) {
                // Acts only when the engine's pause changes, so a pause set directly through
                // SetPaused is not overwritten on the next frame.
                s.enginePaused = owner->Paused();
                AudioSystem::SetPaused(s.enginePaused);
            }
            AudioSystem::Update(Time::unscaledDeltaTime());
        },
        "audio");
    return ok;
}

void AudioSystem::SetOutputVolume(const std::string& output, float volume) {
    S().outputs[output] = Clamp01(volume);
    PushAll();
}

float AudioSystem::GetOutputVolume(const std::string& output) {
    return OutputVolume(output);
}

int AudioSystem::PlaySound(const std::string& clipId, float volume, bool loop, const std::string& output,
                           float fadeInSeconds) {
    auto clip = Resolve(clipId);
    if (!clip)
        return 0;
    return Start(clip, volume, loop, output, false, fadeInSeconds, {}, clipId);
}

void AudioSystem::StopSound(int handle, float fadeOutSeconds) {
    StopVoice(handle, fadeOutSeconds);
}

void AudioSystem::StopAllSounds() {
    // Ids are gathered first because StopNow erases from the list being walked. Music streams are
    // left alone.
    std::vector<int> ids;
    for (const Voice& v : S().voices)
        if (!v.music)
            ids.push_back(v.id);
    for (int id : ids)
        StopNow(id);
}

bool AudioSystem::IsPlaying(int handle) {
    return FindVoice(handle) != nullptr;
}

void AudioSystem::SetVoiceVolume(int handle, float volume) {
    if (Voice* v = FindVoice(handle)) {
        v->volume = Clamp01(volume);
        Push(*v);
    }
}

int AudioSystem::PlayMusic(const std::string& trackId, float fadeInSeconds, const std::string& output,
                           float volume, bool loop, const std::string& musicId) {
    const std::string id = musicId.empty() ? trackId : musicId;
    // Resolved before anything is stopped: a track that cannot be loaded leaves the current music
    // playing.
    auto clip = Resolve(trackId);
    if (!clip)
        return 0;

    // The newest stream under this id: playing on, or on its way out.
    Voice* existing = nullptr;
    for (Voice& v : S().voices)
        if (v.music && v.musicId == id)
            existing = &v;
    // Same id and same track: the stream is kept and takes the new volume and output. If it was
    // fading out, it climbs back from its present level instead of restarting.
    if (existing && existing->trackId == trackId) {
        existing->volume = Clamp01(volume);
        existing->output = output;
        if (existing->stopping) {
            existing->stopping = false;
            FadeTo(*existing, 1.0f, fadeInSeconds);
        }
        Push(*existing);
        return existing->id;
    }
    // The old track fades out over the same time the new one fades in; with 0 seconds it is cut at
    // once. `existing` may dangle after this call, as the voice can be erased. Music under other
    // ids is not faded.
    if (existing && !existing->stopping)
        StopVoice(existing->id, fadeInSeconds);
    MakeRoomForMusic();
    return Start(clip, volume, loop, output, true, fadeInSeconds, id, trackId);
}

void AudioSystem::StopMusic(float fadeOutSeconds) {
    for (int id : MusicVoices(false))
        StopVoice(id, fadeOutSeconds);
}

void AudioSystem::StopMusic(const std::string& musicId, float fadeOutSeconds) {
    std::vector<int> ids;
    for (const Voice& v : S().voices)
        if (v.music && !v.stopping && v.musicId == musicId)
            ids.push_back(v.id);
    for (int id : ids)
        StopVoice(id, fadeOutSeconds);
}

// With two streams playing under different ids, the one started last is reported, since voices are
// kept in starting order.
std::string AudioSystem::CurrentMusic() {
    std::string current;
    for (const Voice& v : S().voices)
        if (v.music && !v.stopping)
            current = v.musicId;
    return current;
}

bool AudioSystem::IsMusicPlaying(const std::string& musicId) {
    for (const Voice& v : S().voices)
        if (v.music && !v.stopping && v.musicId == musicId)
            return true;
    return false;
}

// Clears the failed mark, so an id that could not be loaded works from now on. A null clip removes
// the entry; voices already playing it hold their own reference and carry on.
void AudioSystem::RegisterClip(const std::string& id, std::shared_ptr<AudioClip> clip) {
    AudioState& s = S();
    s.missing.erase(id);
    if (!clip) {
        s.clips.erase(id);
        return;
    }
    if (clip->address.empty())
        clip->address = id;
    s.clips[id] = std::move(clip);
}

bool AudioSystem::Preload(const std::string& clipId) {
    return Resolve(clipId) != nullptr;
}

void AudioSystem::SetPaused(bool value) {
    AudioState& s = S();
    if (s.paused == value)
        return;
    s.paused = value;
    s.backend->SetPaused(value);
}

bool AudioSystem::paused() {
    return S().paused;
}

void AudioSystem::Update(double realSeconds) {
    AudioState& s = S();
    if (s.paused)
        return;
    // Negative or NaN time counts as no time, so a fade cannot run backwards.
    const float dt = realSeconds > 0.0 ? static_cast<float>(realSeconds) : 0.0f;
    std::vector<int> ended;
    for (Voice& v : s.voices) {
        if (v.fadeRate > 0.0f) {
            float step = v.fadeRate * dt;
            // Lands exactly on the target when the step would reach or pass it. The stop test
            // below needs a fade-out to arrive at 0 without swinging around it.
            if (std::abs(v.fadeTarget - v.fade) <= step) {
                v.fade = v.fadeTarget;
                v.fadeRate = 0.0f;
            } else {
                v.fade += v.fade < v.fadeTarget ? step : -step;
            }
        }
        if (v.stopping && v.fade <= 0.0f)
            ended.push_back(v.id);
    }
    for (int id : ended)
        StopNow(id);

    // Finished is asked after the backend has advanced, so a voice ending in this step is dropped
    // in it. The backend may forget a voice once it has reported the end, so each is asked once.
    // Volumes go out last, to the voices that remain.
    s.backend->Update(realSeconds);
    std::erase_if(s.voices, [&](const Voice& v) { return s.backend->Finished(v.id); });
    PushAll();
}

int AudioSystem::activeVoiceCount() {
    return static_cast<int>(S().voices.size());
}
const char* AudioSystem::backendName() {
    return S().backend->name();
}
bool AudioSystem::audible() {
    return S().backend->audible();
}

RecordingAudioBackend* AudioSystem::recorder() {
    return dynamic_cast<RecordingAudioBackend*>(S().backend.get());
}

// Voices are stopped on the old backend while it still exists, and none are carried over. The
// pause is passed on, so a backend installed during a pause starts paused.
void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = S();
    ForgetVoices();
    // The old device closes before a new one may open.
    s.backend.reset();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    if (s.paused)
        s.backend->SetPaused(true);
}

void AudioSystem::Shutdown() {
    AudioState& s = S();
    // Cleared before the swap, or UseBackend would hand the old pause to the new null backend.
    s.paused = false;
    UseBackend(nullptr);
    s.outputs.clear();
    s.clips.clear();
    s.missing.clear();
}

} // namespace eng
