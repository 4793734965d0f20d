/*
 * Drives the audio system through engine frames and checks what reaches its backend. Most of the
 * fixture tests compare the calls and volumes noted by a recording backend, with silent clips
 * whose length is all that counts. Other tests use a missing device, SDL's dummy driver, the asset
 * catalogue, and a mixer that writes a WAV file which is read back sample by sample. The audio
 * system is reached through static calls and so is shared between tests, which is why they end
 * with Shutdown. Time advances only as frames are stepped, 65 to the second.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/assets/AssetSource.h"
#include "engine/assets/Assets.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace eng;

namespace {

/// `seconds` of silence: what a clip sounds like does not matter here, only how long it is.
std::shared_ptr<AudioClip> Clip(double seconds) {
    // 44100 frames a second with two values each, so 0.2 s makes 17640 values.
    return AudioClip::FromSamples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100) * 2, 0));
}

// Gives a test its own engine and a freshly initialised audio system on the recording backend,
// with three 4 s tracks and one 0.2 s effect registered.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is static, so without this a test would start at the time the previous one
        // reached.
        Time::Reset();
        AudioOptions options;
        options.backend = AudioOptions::Backend::Recording;
        ASSERT_TRUE(InitAudio(engine, options));
        rec = AudioSystem::recorder();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use `rec`
        // unchecked.
        ASSERT_NE(rec, nullptr);
        AudioSystem::RegisterClip("BGMHome", Clip(4.0));
        AudioSystem::RegisterClip("BGMGameplay", Clip(4.0));
        AudioSystem::RegisterClip("Third", Clip(4.0));
        AudioSystem::RegisterClip("Click", Clip(0.2));
    }
    void TearDown() override { AudioSystem::Shutdown(); }

    /// Steps frames until `seconds` of real time have passed.
    void Run(double seconds) { engine.StepFrames(static_cast<int>(std::ceil(seconds * 65.0))); }

    // Gives the time of the first matching call. With none it returns -1, which is far enough from
    // a real fade's end to fail the comparison instead of passing by luck.
    double TimeOf(const std::string& op, int voice) const {
        for (const AudioCall& c : rec->calls)
            if (c.op == op && c.voice == voice)
                return c.time;
        return -1.0;
    }

    Engine engine;
    // Borrowed from the audio system and not to be used after Shutdown.
    RecordingAudioBackend* rec = nullptr;
};

// Needs at least three values, so a jump from the old level straight to the new one does not pass
// as a fade. Two equal neighbours fail as well.
bool StrictlyFalling(const std::vector<float>& v) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i] < v[i - 1]))
            return false;
    return v.size() > 2;
}
bool StrictlyRising(const std::vector<float>& v) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i] > v[i - 1]))
            return false;
    return v.size() > 2;
}

} // namespace

TEST_F(AudioTest, SwitchingTracksCrossFadesBothStreams) {
    int home = AudioSystem::PlayMusic("BGMHome", 0.5f);
    Run(1.0);
    EXPECT_FLOAT_EQ(rec->VolumesOf(home).back(), 1.0f);
    // Marks where the switch begins in the voice's list of volumes; what comes later belongs to
    // the fade-out.
    std::size_t before = rec->VolumesOf(home).size();
    double switchedAt = Time::unscaledTime();

    // What the game's music switch does: fade the old id out, start the new track fading in.
    AudioSystem::StopMusic("BGMHome", 0.5f);
    int game = AudioSystem::PlayMusic("BGMGameplay", 0.5f);
    // The incoming track is the current one at once, while the old voice can still be heard.
    EXPECT_EQ(AudioSystem::CurrentMusic(), "BGMGameplay");
    Run(1.0);

    std::vector<float> homeVolumes = rec->VolumesOf(home);
    // Begins one entry early, at the full level set before the switch, so the first step down is
    // checked too. With 30 volumes noted before the switch, the slice starts at index 29.
    std::vector<float> out(homeVolumes.begin() + static_cast<long>(before) - 1, homeVolumes.end());
    std::vector<float> in = rec->VolumesOf(game);
    EXPECT_TRUE(StrictlyFalling(out)) << out.size();
    EXPECT_TRUE(StrictlyRising(in)) << in.size();
    EXPECT_FLOAT_EQ(in.front(), 0.0f);
    EXPECT_FLOAT_EQ(in.back(), 1.0f);
    EXPECT_TRUE(rec->WasStopped(home));
    EXPECT_FALSE(rec->WasStopped(game));
    // Both fades take half a second, give or take a frame.
    EXPECT_NEAR(TimeOf("stop", home) - switchedAt, 0.5, 1.5 / 65.0);
    // The faded-out voice must be released, not left running at volume 0.
    EXPECT_EQ(AudioSystem::activeVoiceCount(), 1);
}

TEST_F(AudioTest, SameTrackKeepsPlayingAndAFadeOutCanTurnBack) {
    int home = AudioSystem::PlayMusic("BGMHome", 0.5f);
    Run(1.0);
    // The home screen starts its music on every show: the track must not restart.
    EXPECT_EQ(AudioSystem::PlayMusic("BGMHome", 0.5f), home);
    // The same handle alone would not rule out a restart, so the plays are counted as well.
    EXPECT_EQ(std::count_if(rec->calls.begin(), rec->calls.end(), [](auto& c) { return c.op == "play"; }), 1);

    // Out and straight back: the same voice fades in again from where it was.
    AudioSystem::StopMusic("BGMHome", 0.5f);
    // 13 frames, less than half of the 0.5 s fade, so the voice is still alive when it is asked
    // for again.
    Run(0.2);
    // A track on its way out no longer counts as playing, although its voice has not stopped yet.
    EXPECT_FALSE(AudioSystem::IsMusicPlaying("BGMHome"));
    EXPECT_EQ(AudioSystem::PlayMusic("BGMHome", 0.5f), home);
    Run(1.0);
    EXPECT_FALSE(rec->WasStopped(home));
    EXPECT_FLOAT_EQ(rec->VolumesOf(home).back(), 1.0f);

    // The same id with another track cross-fades to it.
    int other = AudioSystem::PlayMusic("BGMGameplay", 0.5f, AudioSystem::kMusicOutput, 1.0f, true, "BGMHome");
    EXPECT_NE(other, home);
    Run(1.0);
    EXPECT_TRUE(rec->WasStopped(home));
    // The query goes by id, not by clip: "BGMHome" now stands for the voice playing the
    // BGMGameplay clip.
    EXPECT_TRUE(AudioSystem::IsMusicPlaying("BGMHome"));
}

// No frame is stepped in this test, so no fade can finish by itself. The first voice can only have
// been stopped by the third PlayMusic, which turns the second track into the one fading out. That
// leaves two voices, one going and one coming.
TEST_F(AudioTest, AThirdTrackCutsTheStreamOnItsWayOut) {
    int a = AudioSystem::PlayMusic("BGMHome", 0.0f);
    AudioSystem::StopMusic(1.0f);
    int b = AudioSystem::PlayMusic("BGMGameplay", 1.0f);
    int c = AudioSystem::PlayMusic("Third", 1.0f);
    EXPECT_TRUE(rec->WasStopped(a));
    EXPECT_TRUE(AudioSystem::IsPlaying(b));
    EXPECT_TRUE(AudioSystem::IsPlaying(c));
    EXPECT_EQ(AudioSystem::activeVoiceCount(), 2);
}

TEST_F(AudioTest, OutputVolumesScaleEveryVoiceAtOnce) {
    int music = AudioSystem::PlayMusic("BGMHome", 0.0f, AudioSystem::kMusicOutput, 0.5f);
    int click = AudioSystem::PlaySound("Click", 0.8f, true, "SFX");
    // No frames run between these calls, so a new output volume must reach the voices that are
    // already playing within SetOutputVolume itself.
    EXPECT_FLOAT_EQ(rec->VolumesOf(music).back(), 0.5f);
    AudioSystem::SetOutputVolume("Music", 0.1f);
    EXPECT_FLOAT_EQ(rec->VolumesOf(music).back(), 0.05f);
    // Master multiplies on top of the voice's own output: 0.5 x 0.1 x 0.5 = 0.025 for the music,
    // and 0.8 x 1 x 0.5 = 0.4 for the click.
    AudioSystem::SetOutputVolume("Master", 0.5f);
    EXPECT_FLOAT_EQ(rec->VolumesOf(music).back(), 0.025f);
    EXPECT_FLOAT_EQ(rec->VolumesOf(click).back(), 0.4f);
    // Values above 1 are held at 1.
    AudioSystem::SetOutputVolume("Music", 7.0f);
    EXPECT_FLOAT_EQ(AudioSystem::GetOutputVolume("Music"), 1.0f);

    // With sound off an effect still starts, at volume 0, and plays its course.
    AudioSystem::SetOutputVolume("SFX", 0.0f);
    int quiet = AudioSystem::PlaySound("Click", 1.0f, false, "SFX");
    ASSERT_NE(quiet, 0);
    EXPECT_FLOAT_EQ(rec->VolumesOf(quiet).front(), 0.0f);
    EXPECT_TRUE(AudioSystem::IsPlaying(quiet));
    // Longer than the 0.2 s clip, so the one-shot has run out even though nobody could hear it.
    Run(0.3);
    EXPECT_FALSE(AudioSystem::IsPlaying(quiet));
    EXPECT_TRUE(AudioSystem::IsPlaying(click)); // it loops
}

TEST_F(AudioTest, ApplicationPauseHoldsVoicesAndFades) {
    int music = AudioSystem::PlayMusic("BGMHome", 1.0f);
    Run(0.2);
    // About a fifth of the way into the 1 s fade, so a fade that went on during the pause would
    // show up as a higher level.
    float level = rec->VolumesOf(music).back();
    engine.Pause(true);
    // Twice the length of the fade: were its clock still running, the volume would have reached 1.
    Run(2.0);
    EXPECT_TRUE(AudioSystem::paused());
    EXPECT_FLOAT_EQ(rec->VolumesOf(music).back(), level);
    engine.Pause(false);
    // About 0.8 s of the fade is left after resuming, so one second is enough to finish it.
    Run(1.0);
    EXPECT_FALSE(AudioSystem::paused());
    EXPECT_FLOAT_EQ(rec->VolumesOf(music).back(), 1.0f);
    // The backend is told once, when the pause begins, and not again on the paused frames.
    EXPECT_EQ(std::count_if(rec->calls.begin(), rec->calls.end(), [](auto& c) { return c.op == "pause"; }),
              1);
}

TEST_F(AudioTest, AMissingSoundIsReportedOnceAndPlaysNothing) {
    LogCapture log;
    // Handle 0 means that nothing was started.
    EXPECT_EQ(AudioSystem::PlaySound("NoSuchSound"), 0);
    EXPECT_EQ(AudioSystem::PlayMusic("NoSuchSound", 0.5f), 0);
    // The sound and the music request share one warning because the missing id is the same, so a
    // sound asked for repeatedly does not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NoSuchSound"));
    AudioSystem::StopSound(12345); // unknown handles are harmless
    EXPECT_TRUE(rec->calls.empty());
}

TEST(AudioDevice, WithNoDeviceTheGameRunsSilentAndKeepsState) {
    Time::Reset();
    Engine engine;
    LogCapture log;
    {
        // The driver name matters only while InitAudio opens the device, so the override is
        // confined to this block.
        ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
        AudioOptions options;
        options.backend = AudioOptions::Backend::Device;
        // False means there is no device; the audio system can still be used, as the calls below
        // show.
        EXPECT_FALSE(InitAudio(engine, options));
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "runs silent"));
    EXPECT_FALSE(AudioSystem::audible());

    AudioSystem::RegisterClip("Short", Clip(0.25));
    AudioSystem::RegisterClip("Song", Clip(0.25));
    int shortOne = AudioSystem::PlaySound("Short");
    int song = AudioSystem::PlayMusic("Song", 0.5f);
    EXPECT_TRUE(AudioSystem::IsPlaying(shortOne));
    // Past the 0.25 s of both clips: the effect has to end on time without a device to report it,
    // and the song has to loop.
    engine.StepFrames(30); // ~0.46 s
    EXPECT_FALSE(AudioSystem::IsPlaying(shortOne));
    EXPECT_TRUE(AudioSystem::IsPlaying(song)); // music loops
    EXPECT_EQ(AudioSystem::CurrentMusic(), "Song");
    AudioSystem::Shutdown();
}

TEST(AudioDevice, TheMixerPlaysOnTheDummyDriver) {
    Time::Reset();
    Engine engine;
    bool opened = false;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        AudioOptions options;
        options.backend = AudioOptions::Backend::Device;
        // The result is kept in a variable outside the block, so the assertion comes after the
        // driver override has ended.
        opened = InitAudio(engine, options);
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(AudioSystem::audible());

    std::string error;
    auto beep = AudioClip::FromDescription(R"({"duration": 0.05, "layers": [{"frequency": 440}]})", error);
    ASSERT_TRUE(beep) << error;
    AudioSystem::RegisterClip("Beep", beep);
    AudioSystem::RegisterClip("Loop", Clip(1.0));
    int a = AudioSystem::PlaySound("Beep");
    int m1 = AudioSystem::PlayMusic("Loop", 0.2f);
    // The clip already playing as an effect is also started as music, so one clip feeds two
    // voices.
    int m2 = AudioSystem::PlayMusic("Beep", 0.2f);
    EXPECT_NE(a, 0);
    EXPECT_NE(m1, 0);
    EXPECT_NE(m2, 0);
    // Five frames are about 77 ms, so the 0.2 s cross-fade is still under way and both music
    // voices exist.
    engine.StepFrames(5);
    // With no fade time this must end the outgoing track as well as the current one, or the count
    // below would not be 0.
    AudioSystem::StopMusic(0.0f);
    AudioSystem::StopSound(a);
    EXPECT_EQ(AudioSystem::activeVoiceCount(), 0);
    AudioSystem::Shutdown();
}

TEST(AudioContent, EngineClipsLoadFromTheCatalogue) {
    Engine engine;
    // Uses the engine's own content folder instead of a temporary one. InitAudio is not called:
    // loading clips and Preload work without it.
    ASSERT_TRUE(Assets::Init(Assets::ResolveContentDir()));
    for (const char* id : {"EngineTestBeep", "EngineTestSweep", "EngineTestJingle"}) {
        auto clip = Assets::LoadSync<AudioClip>(id);
        ASSERT_TRUE(clip) << id;
        EXPECT_GT(clip->length, 0.05) << id;
        // Loading checks the description and knows the length; the samples are made on first use, and
        // are exactly those of rendering the file at once.
        EXPECT_TRUE(clip->samplesPending()) << id;
        EXPECT_TRUE(clip->samples.empty()) << id;
        ASSERT_TRUE(clip->EnsureSamples()) << id;
        EXPECT_FALSE(clip->samplesPending()) << id;
        // The length announced before rendering must match the rendered frames: 2 s gives 88200
        // frames, or 176400 values.
        EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(std::llround(clip->length * 44100)) * 2)
            << id;
        // Describe gives the file behind the address, so the same description can be rendered
        // directly and compared.
        AssetSource source;
        ASSERT_TRUE(Assets::Describe(id, source)) << id;
        std::string why;
        auto eager = AudioClip::LoadFile(source.file, why);
        ASSERT_TRUE(eager) << why;
        EXPECT_EQ(clip->samples, eager->samples) << id;
        EXPECT_EQ(clip->length, eager->length) << id;
    }
    EXPECT_NEAR(Assets::LoadSync<AudioClip>("EngineTestJingle")->length, 2.0, 1e-6);
    // The facade finds catalogue sounds by address.
    EXPECT_TRUE(AudioSystem::Preload("EngineTestBeep"));
    Assets::Shutdown();
    AudioSystem::Shutdown();
}

namespace {

/// The 16-bit stereo samples of a WAV file written by the mixing backend, after checking its header.
std::vector<std::int16_t> ReadWav(const std::string& path) {
    std::vector<std::int16_t> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Records the failure and returns no samples; the caller's size assertion then ends the
        // test before anything is indexed.
        ADD_FAILURE() << "no file " << path;
        return samples;
    }
    unsigned char h[44];
    EXPECT_EQ(std::fread(h, 1, 44, f), 44u);
    auto u32 = [&](int at) {
        // Puts the bytes together lowest first. The top byte is made unsigned before its shift,
        // because a value of 128 or more would otherwise run into the sign bit of an int.
        return h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) | (std::uint32_t(h[at + 3]) << 24);
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h + 8), 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    const std::uint32_t bytes = u32(40);
    // The two sizes in the header must agree: the RIFF size covers the data plus the 36 header
    // bytes after that field.
    EXPECT_EQ(u32(4), 36 + bytes);
    samples.resize(bytes / 2);
    // The samples are read straight into memory, which gives the right values on a little-endian
    // machine.
    EXPECT_EQ(std::fread(samples.data(), 2, samples.size(), f), samples.size()) << "the header says more";
    // Data beyond the announced size would mean that the header was written with too small a
    // count.
    EXPECT_EQ(std::fgetc(f), EOF) << "samples past the header's size";
    std::fclose(f);
    return samples;
}

// A constant value in both channels lets the mix be worked out by hand at any moment, without
// regard to phase.
std::shared_ptr<AudioClip> Level(double seconds, std::int16_t value) {
    return AudioClip::FromSamples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100) * 2, value));
}

} // namespace

// The mixed output is what a device would play: each voice's samples times its volume, summed, held to 16
// bits, one frame's real time per frame; while the application is paused nothing is written.
TEST(AudioMixing, VoicesAreSummedAtTheirVolumesIntoAWavFile) {
    Time::Reset();
    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bg-mix-" + std::to_string(::getpid()) + ".wav")).string();
    Engine engine;
    AudioOptions options;
    options.outputFile = path;
    ASSERT_TRUE(InitAudio(engine, options));
    AudioSystem::RegisterClip("Low", Level(0.1, 1000));
    AudioSystem::RegisterClip("High", Level(0.2, 2000));
    AudioSystem::RegisterClip("Loud", Level(0.1, 30000));
    AudioSystem::PlaySound("Low", 0.5f);
    AudioSystem::PlaySound("High", 1.0f);
    engine.StepFrames(20); // 0.31 s: both have ended
    AudioSystem::PlaySound("Loud");
    AudioSystem::PlaySound("Loud");
    // Only 31 ms, so both 0.1 s clips are still sounding when the pause comes.
    engine.StepFrames(2);
    AudioSystem::SetPaused(true);
    AudioSystem::PlaySound("Loud");
    engine.StepFrames(2);
    // The file is read back only after Shutdown, when no more frames can be added to it.
    AudioSystem::Shutdown();

    const std::vector<std::int16_t> s = ReadWav(path);
    std::filesystem::remove(path);
    // Only the 20 + 2 unpaused frames count: 22 x 44100 / 65 gives 14926 stereo frames. One engine
    // frame is 678.46 of them, so a mixer that dropped the fraction would end up with 14916.
    ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(22 * 44100.0 / 65.0)) * 2);
    // Reads the left value of the stereo frame at that moment. The file is about 0.338 s long, so
    // later times would be out of range.
    auto at = [&](double seconds) { return s[static_cast<std::size_t>(seconds * 44100) * 2]; };
    EXPECT_EQ(at(0.0), 2500); // 1000 x 0.5 + 2000
    EXPECT_EQ(at(0.09), 2500);
    EXPECT_EQ(at(0.15), 2000);              // the low clip has ended
    EXPECT_EQ(at(0.25), 0);                 // both have
    // 10 ms into the second batch, where 30000 + 30000 would wrap round in 16 bits if it were not
    // held.
    EXPECT_EQ(at(20 / 65.0 + 0.01), 32767); // two loud clips, held at the limit
}

TEST(AudioMixing, AnOutputFileThatCannotBeWrittenIsReported) {
    Engine engine;
    AudioOptions options;
    options.outputFile = "/nonexistent/folder/out.wav";
    LogCapture log;
    EXPECT_FALSE(InitAudio(engine, options));
    EXPECT_TRUE(log.Contains("/nonexistent/folder/out.wav"));
    // After the failure the null backend is in place.
    EXPECT_STREQ(AudioSystem::backendName(), "null");
    AudioSystem::Shutdown();
}
