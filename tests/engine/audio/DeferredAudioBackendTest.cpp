#include "engine/audio/DeferredAudioBackend.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace eng;

namespace {

std::shared_ptr<AudioClip> Clip(double seconds) {
    return AudioClip::FromSamples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100) * 2, 0));
}

/// An opener the test lets finish when it likes, with a recording "device" or with none.
class SlowDevice {
public:
    DeferredAudioBackend::Opener Opener() {
        return [this](std::string& error) -> std::unique_ptr<AudioBackend> {
            const bool give = answer.get();
            if (!give) {
                error = "no device here";
                return nullptr;
            }
            return std::make_unique<RecordingAudioBackend>();
        };
    }
    DeferredAudioBackend::Settled Settled() {
        return [this](AudioBackend* opened, const std::string& error) {
            ++settledCalls;
            settledWith = opened;
            settledError = error;
        };
    }
    void Finish(bool withDevice) { promise.set_value(withDevice); }

    int settledCalls = 0;
    AudioBackend* settledWith = nullptr;
    std::string settledError;

private:
    std::promise<bool> promise;
    std::future<bool> answer = promise.get_future();
};

class DeferredAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        AudioOptions silent;
        silent.backend = AudioOptions::Backend::Null;
        InitAudio(engine, silent);
        auto deferred = std::make_unique<DeferredAudioBackend>(device.Opener(), device.Settled());
        backend = deferred.get();
        AudioSystem::UseBackend(std::move(deferred));
        AudioSystem::RegisterClip("Song", Clip(4.0));
        AudioSystem::RegisterClip("Click", Clip(0.1));
        AudioSystem::RegisterClip("Whoosh", Clip(3.0));
    }
    void TearDown() override { AudioSystem::Shutdown(); }

    /// Frames until the backend has taken the opener's result in (the worker may need a moment).
    void StepUntilSettled() {
        for (int i = 0; i < 2000 && backend->waiting(); ++i) {
            engine.StepFrames(1);
            if (backend->waiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(backend->waiting());
    }

    Engine engine;
    SlowDevice device;
    DeferredAudioBackend* backend = nullptr;
};

TEST_F(DeferredAudioTest, WhatStillPlaysWhenTheDeviceOpensMovesToItAtItsVolume) {
    EXPECT_STREQ(AudioSystem::backendName(), "deferred");
    EXPECT_FALSE(AudioSystem::audible());
    const int song = AudioSystem::PlayMusic("Song", 0.0f, AudioSystem::kMusicOutput, 0.5f);
    const int click = AudioSystem::PlaySound("Click");
    const int whoosh = AudioSystem::PlaySound("Whoosh");
    const int stopped = AudioSystem::PlaySound("Whoosh");
    ASSERT_TRUE(song && click && whoosh && stopped);
    AudioSystem::StopSound(stopped);
    AudioSystem::SetVoiceVolume(whoosh, 0.25f);
    engine.StepFrames(13); // 0.2 s: the click has ended meanwhile
    EXPECT_FALSE(AudioSystem::IsPlaying(click));

    device.Finish(true);
    StepUntilSettled();
    EXPECT_STREQ(AudioSystem::backendName(), "recording");
    EXPECT_EQ(device.settledCalls, 1);
    EXPECT_EQ(device.settledWith, backend->backend());
    auto* rec = dynamic_cast<RecordingAudioBackend*>(backend->backend());
    ASSERT_NE(rec, nullptr);
    // Only the voices still playing start on the device, oldest first, each at its current volume.
    std::vector<int> started;
    for (const AudioCall& call : rec->calls)
        if (call.op == "play")
            started.push_back(call.voice);
    EXPECT_EQ(started, (std::vector<int>{song, whoosh}));
    EXPECT_FLOAT_EQ(rec->VolumesOf(song).front(), 0.5f);
    EXPECT_FLOAT_EQ(rec->VolumesOf(whoosh).front(), 0.25f);
    EXPECT_TRUE(AudioSystem::IsPlaying(song));

    // From then on the device gets every call.
    AudioSystem::StopSound(whoosh);
    EXPECT_TRUE(rec->WasStopped(whoosh));
    const int later = AudioSystem::PlaySound("Click");
    EXPECT_EQ(rec->VoiceOf("Click"), later);
}

TEST_F(DeferredAudioTest, WithoutADeviceEverythingGoesOnSilentlyAndKeepsTime) {
    const int song = AudioSystem::PlayMusic("Song");
    const int whoosh = AudioSystem::PlaySound("Whoosh");
    device.Finish(false);
    StepUntilSettled();
    EXPECT_EQ(device.settledCalls, 1);
    EXPECT_EQ(device.settledWith, nullptr);
    EXPECT_EQ(device.settledError, "no device here");
    EXPECT_STREQ(AudioSystem::backendName(), "null");
    EXPECT_FALSE(AudioSystem::audible());
    EXPECT_TRUE(AudioSystem::IsPlaying(song) && AudioSystem::IsPlaying(whoosh));
    engine.StepFrames(200); // about 3.1 s
    EXPECT_FALSE(AudioSystem::IsPlaying(whoosh));
    EXPECT_TRUE(AudioSystem::IsPlaying(song)); // music loops
    EXPECT_NE(AudioSystem::PlaySound("Click"), 0);
}

TEST_F(DeferredAudioTest, APauseDuringTheProbeHoldsOnTheDevice) {
    AudioSystem::PlayMusic("Song");
    AudioSystem::SetPaused(true);
    device.Finish(true);
    backend->Settle(); // the audio step does not run while paused
    auto* rec = dynamic_cast<RecordingAudioBackend*>(backend->backend());
    ASSERT_NE(rec, nullptr);
    ASSERT_FALSE(rec->calls.empty());
    EXPECT_EQ(rec->calls.front().op, "pause"); // paused before anything starts on it
    EXPECT_TRUE(rec->paused());
    AudioSystem::SetPaused(false);
    EXPECT_FALSE(rec->paused());
}

TEST_F(DeferredAudioTest, QuittingDuringTheProbeWaitsForItCleanly) {
    AudioSystem::PlayMusic("Song");
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device.Finish(true);
    });
    AudioSystem::Shutdown();
    late.join();
    EXPECT_EQ(device.settledCalls, 1);
    EXPECT_STREQ(AudioSystem::backendName(), "null");
    EXPECT_EQ(AudioSystem::activeVoiceCount(), 0);
}

// The window's own path: SDL's audio starts at once and the device (SDL's dummy driver, which takes the
// sound) is opened on the worker; the game is audible once it is.
TEST(AudioDevice, AWindowOpensTheDeviceWithoutWaitingForIt) {
    Time::Reset();
    Engine engine;
    bool ok = false;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        AudioOptions window;
        window.headless = false;
        ok = InitAudio(engine, window);
    }
    ASSERT_TRUE(ok);
    AudioSystem::RegisterClip("Song", Clip(1.0));
    const int song = AudioSystem::PlayMusic("Song");
    EXPECT_NE(song, 0);
    for (int i = 0; i < 2000 && !AudioSystem::audible(); ++i) {
        engine.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(AudioSystem::audible());
    EXPECT_STREQ(AudioSystem::backendName(), "sdl_mixer");
    EXPECT_TRUE(AudioSystem::IsPlaying(song));
    AudioSystem::Shutdown();
}

// A described clip's first play on the device does not render it in the frame that asks: the voice waits
// for the worker's render, then plays to its end; a voice stopped while it waits never starts.
TEST(AudioDevice, ADescribedClipIsRenderedOffTheFrameThatPlaysIt) {
    Time::Reset();
    Engine engine;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        AudioOptions options;
        options.backend = AudioOptions::Backend::Device;
        ASSERT_TRUE(InitAudio(engine, options));
    }
    const std::string description =
        R"({"duration": 0.4, "layers": [{"frequency": 440}, {"frequency": 660, "waveform": "noise"}]})";
    std::string error;
    auto beep = AudioClip::FromDescriptionDeferred(description, error);
    auto other = AudioClip::FromDescriptionDeferred(description, error);
    ASSERT_TRUE(beep && other) << error;
    AudioSystem::RegisterClip("Beep", beep);
    AudioSystem::RegisterClip("Other", other);
    const int voice = AudioSystem::PlaySound("Beep");
    const int dropped = AudioSystem::PlaySound("Other");
    ASSERT_NE(voice, 0);
    EXPECT_TRUE(beep->samples.empty()); // not rendered on the spot
    EXPECT_TRUE(AudioSystem::IsPlaying(voice));
    AudioSystem::StopSound(dropped);
    EXPECT_FALSE(AudioSystem::IsPlaying(dropped));

    for (int i = 0; i < 3000 && AudioSystem::IsPlaying(voice); ++i) {
        engine.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(AudioSystem::IsPlaying(voice)); // it played to its end
    auto eager = AudioClip::FromDescription(description, error);
    ASSERT_TRUE(eager);
    EXPECT_EQ(beep->samples, eager->samples);
    AudioSystem::Shutdown();
}

} // namespace
