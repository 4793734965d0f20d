#include "engine/audio/SdlAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

#define BG_MIXER_FUNCTIONS(X)                                                                              \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(ReserveChannels)            \
    X(GroupChannels) X(GroupAvailable) X(HaltChannel) X(FreeChunk) X(LoadWAV_RW) X(QuickLoad_RAW) X(Volume)   \
    X(PlayChannelTimed) X(Pause) X(Resume) X(Playing)

/// SDL_mixer's functions, looked up when a device is first opened: a run that opens none (headless, a test)
/// never loads SDL_mixer and the codec libraries it brings.
struct MixerFunctions {
#define BG_MIXER_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    BG_MIXER_FUNCTIONS(BG_MIXER_MEMBER)
#undef BG_MIXER_MEMBER
};

/// Null with `error` when SDL_mixer cannot be loaded.
const MixerFunctions* LoadMixer(std::string& error) {
    static const struct Loaded {
        MixerFunctions functions;
        std::string error;
    } loaded = [] {
        Loaded l;
        SharedLibrary library("libSDL2_mixer-2.0.so.0");
#define BG_MIXER_FIND(name)                                                                                  \
    if (l.error.empty())                                                                                     \
        l.functions.name = reinterpret_cast<decltype(&::Mix_##name)>(library.Find("Mix_" #name, l.error));
        BG_MIXER_FUNCTIONS(BG_MIXER_FIND)
#undef BG_MIXER_FIND
        return l;
    }();
    error = loaded.error;
    return loaded.error.empty() ? &loaded.functions : nullptr;
}

/// The functions, once a device has opened.
const MixerFunctions& Mixer() {
    std::string unused;
    return *LoadMixer(unused);
}

constexpr int kMusicGroup = 1;
constexpr int kEffectGroup = 2;
// Counted on whichever thread opens the device.
std::atomic<unsigned> openings{0};

/// A clip as the mixer wants it. The chunk points into `pcm` (or owns its decoded .ogg samples).
struct SdlClipCache : AudioClipCache {
    ~SdlClipCache() override {
        if (chunk)
            Mixer().FreeChunk(chunk);
    }
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> pcm;
    unsigned opening = 0;
};

int MixerVolume(float volume) {
    if (!(volume > 0.0f))
        return 0;
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (!Prepare(error))
        return nullptr;
    auto backend = OpenPrepared(error);
    if (!backend)
        Unprepare();
    return backend;
}

bool SdlAudioBackend::Prepare(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return false;
    }
    return true;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::OpenPrepared(std::string& error) {
    std::string why;
    if (!LoadMixer(why)) {
        error = "SDL_mixer: " + why;
        SDL_AudioQuit();
        return nullptr;
    }
    Mixer().Init(MIX_INIT_OGG); // .ogg clips; without it they are refused when they play, the rest works
    if (Mixer().OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, 1024) != 0) {
        error = std::string("SDL_mixer: ") + Mix_GetError();
        Mixer().Quit();
        // The driver stops here, on this thread; the subsystem's count stays for Unprepare, which then
        // has nothing left to wait for.
        SDL_AudioQuit();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    Mixer().QuerySpec(&backend->frequency, &backend->format, &backend->channels);
    const int total = kMusicChannels + kEffectChannels;
    Mixer().AllocateChannels(total);
    Mixer().ReserveChannels(kMusicChannels);
    Mixer().GroupChannels(0, kMusicChannels - 1, kMusicGroup);
    Mixer().GroupChannels(kMusicChannels, total - 1, kEffectGroup);
    backend->owner.assign(static_cast<std::size_t>(total), 0);
    backend->opening = ++openings;
    Log::Info("Audio: device open (" + std::to_string(backend->frequency) + " Hz, " +
              std::to_string(backend->channels) + " channels)");
    return backend;
}

void SdlAudioBackend::Unprepare() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioBackend::~SdlAudioBackend() {
    Mixer().HaltChannel(-1);
    Mixer().CloseAudio();
    Mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip) {
    if (auto* cache = dynamic_cast<SdlClipCache*>(clip.backendCache.get());
        cache && cache->opening == opening)
        return cache->chunk;
    auto cache = std::make_unique<SdlClipCache>();
    cache->opening = opening;
    clip.EnsureSamples(); // a described clip is rendered on its first play
    if (!clip.encoded.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip.encoded.data(), static_cast<int>(clip.encoded.size()));
        cache->chunk = rw ? Mixer().LoadWAV_RW(rw, 1) : nullptr;
        if (!cache->chunk)
            Log::Warning("Audio: cannot decode '" + clip.address + "' (" + Mix_GetError() + ")");
    } else if (!clip.samples.empty()) {
        SDL_AudioCVT cvt;
        int build = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, AudioClip::kChannels, AudioClip::kSampleRate,
                                      format, static_cast<Uint8>(channels), frequency);
        std::size_t bytes = clip.samples.size() * sizeof(std::int16_t);
        if (build < 0) {
            Log::Warning("Audio: cannot convert '" + clip.address + "' for the device (" + SDL_GetError() +
                         ")");
        } else {
            cache->pcm.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
            std::memcpy(cache->pcm.data(), clip.samples.data(), bytes);
            if (build > 0) {
                cvt.buf = cache->pcm.data();
                cvt.len = static_cast<int>(bytes);
                SDL_ConvertAudio(&cvt);
                cache->pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
            }
            cache->chunk = Mixer().QuickLoad_RAW(cache->pcm.data(), static_cast<Uint32>(cache->pcm.size()));
        }
    }
    Mix_Chunk* chunk = cache->chunk;
    clip.backendCache = std::move(cache);
    return chunk;
}

int SdlAudioBackend::ChannelOf(int voice) const {
    auto it = channelOfVoice.find(voice);
    if (it == channelOfVoice.end())
        return -1;
    return owner[static_cast<std::size_t>(it->second)] == voice ? it->second : -1;
}

bool SdlAudioBackend::Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) {
    if (clip.samplesPending()) {
        // A described clip is rendered on its first play, on a worker thread, so the frame that asks for
        // it (the first music at start-up) does not wait; the voice starts in the audio step after. (With
        // no thread to be had it is rendered here and now.)
        clip.RenderInBackground();
        if (!clip.samplesReady()) {
            waiting[voice] = {&clip, volume, loop, music};
            return true;
        }
    }
    return StartNow(voice, clip, volume, loop, music);
}

void SdlAudioBackend::Update(double /*realSeconds*/) {
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (!it->second.clip->samplesReady()) {
            ++it;
            continue;
        }
        const auto [voice, w] = *it;
        it = waiting.erase(it);
        // A voice that cannot start now (no free channel) has no channel, so it reads as finished.
        StartNow(voice, *w.clip, w.volume, w.loop, w.music);
    }
}

bool SdlAudioBackend::StartNow(int voice, const AudioClip& clip, float volume, bool loop, bool music) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return false;
    int channel = Mixer().GroupAvailable(music ? kMusicGroup : kEffectGroup);
    if (channel < 0) {
        if (!warnedFull) {
            warnedFull = true;
            Log::Warning("Audio: all " + std::to_string(music ? kMusicChannels : kEffectChannels) +
                         " channels busy; sounds are dropped while they are");
        }
        return false;
    }
    // The volume is set before the channel starts, so a fade-in never begins with a blip.
    Mixer().Volume(channel, MixerVolume(volume));
    if (Mixer().PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
        Log::Warning("Audio: cannot play '" + clip.address + "' (" + Mix_GetError() + ")");
        return false;
    }
    if (paused)
        Mixer().Pause(channel);
    owner[static_cast<std::size_t>(channel)] = voice;
    channelOfVoice[voice] = channel;
    return true;
}

void SdlAudioBackend::SetVolume(int voice, float volume) {
    if (auto it = waiting.find(voice); it != waiting.end())
        it->second.volume = volume;
    if (int channel = ChannelOf(voice); channel >= 0)
        Mixer().Volume(channel, MixerVolume(volume));
}

void SdlAudioBackend::Stop(int voice) {
    waiting.erase(voice);
    if (int channel = ChannelOf(voice); channel >= 0) {
        Mixer().HaltChannel(channel);
        owner[static_cast<std::size_t>(channel)] = 0;
    }
    channelOfVoice.erase(voice);
}

bool SdlAudioBackend::Finished(int voice) {
    if (waiting.count(voice))
        return false;
    int channel = ChannelOf(voice);
    if (channel >= 0 && Mixer().Playing(channel))
        return false;
    if (channel >= 0)
        owner[static_cast<std::size_t>(channel)] = 0;
    channelOfVoice.erase(voice);
    return true;
}

void SdlAudioBackend::SetPaused(bool value) {
    paused = value;
    if (paused)
        Mixer().Pause(-1);
    else
        Mixer().Resume(-1);
}

} // namespace eng
