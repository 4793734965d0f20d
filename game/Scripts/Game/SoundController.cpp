/*
 * Maps the game's sound, track and output values to the audio system's string names and routes
 * playback and volume through them. Playing does not look at the on/off settings: silence comes
 * from the output's volume, which the switches set. The music output has two inputs, the stored
 * setting and the duck flag, and both TurnOnMusic and DuckMusic go through ApplyMusicVolume to
 * combine them.
 */
#include "game/Scripts/Game/SoundController.h"

#include "engine/audio/AudioSystem.h"
#include "game/Scripts/Game/UserInfo.h"

namespace {

// Music fades in and out over half a second, so home and gameplay music cross-fade.
constexpr float kMusicFadeSeconds = 0.5f;

// Whether a popup has the music lowered; the output volume follows the setting times this.
bool musicDucked = false;

const char* TrackName(Track track) {
    return track == Track::BGMHome ? "BGMHome" : "BGMGameplay";
}

// The setting counts only as on or off: on gives 1, or 0.1 while ducked, and off gives 0 in both
// cases. A call is needed after either input changes.
void ApplyMusicVolume() {
    const float setting = UserInfo::Instance().GetMusicVolume() > 0 ? 1.0f : 0.0f;
    eng::AudioSystem::SetOutputVolume(SoundController::OutputName(Output::Music),
                                      setting * (musicDucked ? SoundController::kDuckedMusicVolume : 1.0f));
}

} // namespace

const char* SoundController::ClipId(SFX effect) {
    switch (effect) {
    case SFX::SFXBuy:
        return "SFXBuy";
    case SFX::SFXQuit:
        return "SFXQuit";
    case SFX::SFXLose:
        return "SFXLose";
    case SFX::SFXWin:
        return "SFXWin";
    case SFX::SFXPopup:
        return "SFXPopup";
    case SFX::SFXPopupReward:
        return "SFXPopupReward";
    case SFX::SFXBtnClick:
        return "SFXBtnClick";
    case SFX::SFXHitBooster:
        return "SFXHitBooster";
    case SFX::SFXBomb:
        return "SFXBomb";
    case SFX::SFXShield:
        return "SFXShield";
    case SFX::SFXCountdown:
        return "SFXCountdown";
    case SFX::SFXBreakBall:
        return "SFXBreakBall";
    case SFX::SFXShowReward:
        return "SFXShowReward";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new effect lacks a case.
    return "SFXBtnClick";
}

const char* SoundController::ClipId(Track track) {
    return TrackName(track);
}

const char* SoundController::OutputName(Output output) {
    switch (output) {
    case Output::Master:
        return eng::AudioSystem::kMasterOutput;
    case Output::SFX:
        return eng::AudioSystem::kSoundOutput;
    case Output::Music:
        return eng::AudioSystem::kMusicOutput;
    case Output::Weather:
        return "Weather";
    case Output::Mobs:
        return "Mobs";
    case Output::Interface:
        return "Interface";
    case Output::VoiceChat:
        return "VoiceChat";
    }
    // Values outside the enumerators fall back to the master output.
    return eng::AudioSystem::kMasterOutput;
}

void SoundController::PlaySFX(SFX _name, float _volume, bool _loop) {
    eng::AudioSystem::PlaySound(ClipId(_name), _volume, _loop, OutputName(Output::SFX), 0.0f);
}

void SoundController::PlayBGM(Track _name, float _volume, bool _loop) {
    // Relies on there being exactly two tracks; a third would need its own stop.
    const Track other = _name == Track::BGMHome ? Track::BGMGameplay : Track::BGMHome;
    // The stop finds the other track by the same name that PlayMusic is given as its last
    // argument, so the two must stay equal.
    eng::AudioSystem::StopMusic(TrackName(other), kMusicFadeSeconds);
    eng::AudioSystem::PlayMusic(ClipId(_name), kMusicFadeSeconds, OutputName(Output::Music), _volume, _loop,
                                TrackName(_name));
}

void SoundController::PlayBtnClickSFX() {
    PlaySFX(SFX::SFXBtnClick, 1.0f, false);
}
void SoundController::PlayBtnQuitSFX() {
    PlaySFX(SFX::SFXQuit, 1.0f, false);
}

void SoundController::TurnOnSound(bool isOn) {
    const float v = isOn ? 1.0f : 0.0f;
    UserInfo::Instance().SetSoundVolume(v);
    // Sets the output directly, as ducking touches only the music.
    eng::AudioSystem::SetOutputVolume(OutputName(Output::SFX), v);
}

void SoundController::TurnOnMusic(bool isOn) {
    // The setting must be stored first, because ApplyMusicVolume reads it back from the profile.
    UserInfo::Instance().SetMusicVolume(isOn ? 1.0f : 0.0f);
    ApplyMusicVolume();
}

bool SoundController::IsSoundOn() {
    return UserInfo::Instance().GetSoundVolume() > 0;
}
bool SoundController::IsMusicOn() {
    return UserInfo::Instance().GetMusicVolume() > 0;
}

void SoundController::DuckMusic(bool ducked) {
    // A single flag, not a count: the latest call decides, however many came before it.
    musicDucked = ducked;
    ApplyMusicVolume();
}
