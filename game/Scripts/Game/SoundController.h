#pragma once

#include <cstdint>

/// Sound-effect ids of the game's sound library.
enum class SFX : std::int32_t {
    SFXBuy = 0,
    SFXQuit = 1,
    SFXLose = 2,
    SFXWin = 3,
    SFXPopup = 4,
    SFXPopupReward = 5,
    SFXBtnClick = 6,
    SFXHitBooster = 7,
    SFXBomb = 8,
    SFXShield = 9,
    SFXCountdown = 10,
    SFXBreakBall = 11,
    SFXShowReward = 12,
};

/// Music tracks.
enum class Track : std::int32_t { BGMGameplay = 0, BGMHome = 1 };

/// Audio outputs; the game routes effects to SFX and music to Music.
enum class Output : std::int32_t {
    Master = 0,
    SFX = 1,
    Music = 2,
    Weather = 3,
    Mobs = 4,
    Interface = 5,
    VoiceChat = 6
};

/// The one place through which the game plays sound and switches sound and music on and off. The
/// on/off settings live in the profile as volume 1 or 0. Popups that lower the music while they are up
/// call DuckMusic rather than setting the Music output themselves, so the player's music-off setting
/// holds.
class SoundController {
public:
    /// Plays an effect on the SFX output, volume 0 to 1.
    static void PlaySFX(SFX _name, float _volume = 1.0f, bool _loop = false);
    /// Plays a music track on the Music output with a 0.5 s fade-in, fading the other track out.
    static void PlayBGM(Track _name, float _volume = 0.5f, bool _loop = true);
    static void PlayBtnClickSFX();
    static void PlayBtnQuitSFX();
    static void TurnOnSound(bool isOn);
    static void TurnOnMusic(bool isOn);
    static bool IsSoundOn();
    static bool IsMusicOn();

    /// Lowers the music while a popup is up (true) and restores it (false), relative to the player's
    /// music setting: with music off it stays silent either way.
    static void DuckMusic(bool ducked);

    /// Music volume while ducked, as a share of the music setting.
    static constexpr float kDuckedMusicVolume = 0.1f;

    /// The sound library's clip id of an effect or a track: the member's name ("SFXBtnClick", "BGMHome").
    static const char* ClipId(SFX effect);
    static const char* ClipId(Track track);
    /// The audio system's output of an Output value (effects play on "Sound", music on "Music").
    static const char* OutputName(Output output);
};
