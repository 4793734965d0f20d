/*
 * Drives SoundController and UserInfo against a recording audio backend, so that volumes and
 * stopped voices can be checked without a sound device. The fixture registers silent clips under
 * the addresses the tests play, then resets the shared profile and the music ducking around each
 * test. Time moves on through explicit calls to AudioSystem::Update, which makes the fades
 * repeatable.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Time.h"
#include "game/Scripts/DataPersistence/GameData.h"
#include "game/Scripts/Game/SoundController.h"
#include "game/Scripts/Game/UserInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AudioSystem::UseBackend(std::make_unique<eng::RecordingAudioBackend>());
        for (const char* id : {"BGMHome", "BGMGameplay", "SFXBtnClick", "SFXCountdown"}) {
            // The samples are all zero, since the tests look at volumes and voices and not at the
            // sound itself.
            auto clip = eng::AudioClip::FromSamples(std::vector<std::int16_t>(2 * 44100, 0));
            clip->address = id;
            eng::AudioSystem::RegisterClip(id, clip);
        }
        // The profile is a shared instance, so a default record is loaded to keep one test's
        // volume switches out of the next.
        UserInfo::Instance().LoadData(GameData{});
        SoundController::DuckMusic(false);
    }
    void TearDown() override {
        // Ducking is undone while the audio system is still up; the shutdown comes after it.
        SoundController::DuckMusic(false);
        eng::AudioSystem::Shutdown();
        UserInfo::Instance().LoadData(GameData{});
    }
    static float MusicOutput() { return eng::AudioSystem::GetOutputVolume("Music"); }
};

} // namespace

TEST_F(SoundTest, SwitchingTracksCrossFades) {
    SoundController::PlayBGM(Track::BGMHome);
    // One second lets the first track finish its fade-in, so the switch below starts from its full
    // level of 0.5.
    eng::AudioSystem::Update(1.0);
    EXPECT_TRUE(eng::AudioSystem::IsMusicPlaying("BGMHome"));
    SoundController::PlayBGM(Track::BGMGameplay);
    EXPECT_FALSE(eng::AudioSystem::IsMusicPlaying("BGMHome")); // fading out
    EXPECT_TRUE(eng::AudioSystem::IsMusicPlaying("BGMGameplay"));
    // A quarter of a second lands inside the cross-fade, where both voices have recorded volumes
    // that are still moving.
    eng::AudioSystem::Update(0.25);
    eng::RecordingAudioBackend* recorder = eng::AudioSystem::recorder();
    ASSERT_NE(recorder, nullptr);
    const int home = recorder->VoiceOf("BGMHome");
    const int gameplay = recorder->VoiceOf("BGMGameplay");
    ASSERT_FALSE(recorder->VolumesOf(home).empty());
    ASSERT_FALSE(recorder->VolumesOf(gameplay).empty());
    EXPECT_LT(recorder->VolumesOf(home).back(), 0.5f);     // on its way down from 0.5
    EXPECT_GT(recorder->VolumesOf(gameplay).back(), 0.0f); // on its way up
    // With the earlier 0.25 this makes 0.75 seconds, enough for the old voice to be stopped and
    // the new one to reach 0.5.
    eng::AudioSystem::Update(0.5);
    EXPECT_TRUE(recorder->WasStopped(home));
    EXPECT_FLOAT_EQ(recorder->VolumesOf(gameplay).back(), 0.5f);
}

TEST_F(SoundTest, TheSwitchesStoreOneOrZeroAndSetTheirOutput) {
    SoundController::TurnOnMusic(false);
    EXPECT_EQ(UserInfo::Instance().GetMusicVolume(), 0.0f);
    EXPECT_EQ(MusicOutput(), 0.0f);
    EXPECT_FALSE(SoundController::IsMusicOn());
    EXPECT_TRUE(SoundController::IsSoundOn());
    EXPECT_EQ(eng::AudioSystem::GetOutputVolume("Sound"), 1.0f);

    SoundController::TurnOnSound(false);
    // Effects still start while sound is off, on a silent output.
    EXPECT_NE(eng::AudioSystem::PlaySound("SFXBtnClick"), 0);
    SoundController::PlaySFX(SFX::SFXCountdown, 0.5f);
    EXPECT_EQ(eng::AudioSystem::GetOutputVolume("Sound"), 0.0f);
}

TEST_F(SoundTest, ApplySettingsTurnsStoredVolumesIntoOnOrOff) {
    GameData data;
    // A stored 0.4 is above zero, so it counts as on and becomes 1. The music's 0 stays off.
    data.soundVolume = 0.4f;
    data.musicVolume = 0.0f;
    UserInfo::Instance().LoadData(data);
    UserInfo::Instance().ApplySettings();
    EXPECT_EQ(UserInfo::Instance().GetSoundVolume(), 1.0f);
    EXPECT_EQ(UserInfo::Instance().GetMusicVolume(), 0.0f);
    EXPECT_EQ(MusicOutput(), 0.0f);
}

TEST_F(SoundTest, DuckingFollowsTheMusicSetting) {
    SoundController::DuckMusic(true);
    // Ducking lowers the output from 1.0 to 0.1 and does not touch the stored setting, so
    // releasing it brings 1.0 back.
    EXPECT_FLOAT_EQ(MusicOutput(), 0.1f);
    SoundController::DuckMusic(false);
    EXPECT_FLOAT_EQ(MusicOutput(), 1.0f);

    SoundController::TurnOnMusic(false); // the player's music-off holds through a popup
    SoundController::DuckMusic(true);
    EXPECT_EQ(MusicOutput(), 0.0f);
    SoundController::DuckMusic(false);
    EXPECT_EQ(MusicOutput(), 0.0f);
}
