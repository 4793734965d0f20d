/*
 * Answers audio calls from a silent backend while a worker thread opens the real one, then hands
 * the voices over. Update notices the finished opener and calls Settle, which swaps `opened` in on
 * the calling thread; from then on Current() leads there, or stays silent if opening failed.
 */
#include "engine/audio/DeferredAudioBackend.h"

#include "engine/core/Log.h"

#include <system_error>

namespace eng {

DeferredAudioBackend::DeferredAudioBackend(Opener opener, Settled onSettled) : settled(std::move(onSettled)) {
    auto run = [this, open = std::move(opener)]() mutable {
        result = open ? open(error) : nullptr;
        // Pairs with the acquire in Update: seeing true guarantees that `result` and `error` are
        // visible too.
        ready.store(true, std::memory_order_release);
    };
    try {
        worker = std::thread(std::move(run));
    } catch (const std::system_error& e) {
        Log::Warning(std::string("Audio: no worker thread for the device (") + e.what() +
                     "); it is opened now");
        run();
    }
}

DeferredAudioBackend::~DeferredAudioBackend() {
    // The worker writes into this object, so it must be joined before the members go.
    Settle();
    // The opened backend closes before anything else goes.
    opened.reset();
}

const char* DeferredAudioBackend::name() const {
    if (!done)
        return "deferred";
    return opened ? opened->name() : silent.name();
}

void DeferredAudioBackend::Settle() {
    if (done)
        return;
    if (worker.joinable())
        worker.join();
    done = true;
    opened = std::move(result);
    if (opened) {
        if (paused)
            opened->SetPaused(true);
        for (const auto& [voice, k] : kept) {
            silent.Stop(voice);
            if (!opened->Play(voice, *k.clip, k.volume, k.loop, k.music))
                dropped.insert(voice);
        }
    }
    kept.clear();
    if (settled)
        settled(opened.get(), error);
}

bool DeferredAudioBackend::Play(int voice, const AudioClip& clip, float volume, bool loop, bool music) {
    if (done)
        return Current().Play(voice, clip, volume, loop, music);
    if (!silent.Play(voice, clip, volume, loop, music))
        return false;
    // Keeps a plain pointer: the caller must keep the clip alive until the voice is stopped or
    // finished.
    kept[voice] = {&clip, volume, loop, music};
    return true;
}

void DeferredAudioBackend::SetVolume(int voice, float volume) {
    if (auto it = kept.find(voice); it != kept.end())
        it->second.volume = volume;
    Current().SetVolume(voice, volume);
}

void DeferredAudioBackend::Stop(int voice) {
    kept.erase(voice);
    dropped.erase(voice);
    Current().Stop(voice);
}

bool DeferredAudioBackend::Finished(int voice) {
    // Reports a failed handover as an ended voice, so the owner drops it by the usual path.
    if (dropped.erase(voice))
        return true;
    if (!Current().Finished(voice))
        return false;
    kept.erase(voice);
    return true;
}

void DeferredAudioBackend::SetPaused(bool value) {
    // Remembered so that Settle can pause the opened backend before starting voices on it.
    paused = value;
    Current().SetPaused(value);
}

void DeferredAudioBackend::Update(double realSeconds) {
    if (!done && ready.load(std::memory_order_acquire))
        Settle();
    Current().Update(realSeconds);
}

} // namespace eng
