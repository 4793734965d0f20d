#pragma once

#include "engine/ui/NavigableController.h"
#include "game/Scripts/Game/SoundController.h"

#include <any>
#include <cstdint>
#include <string>

/// Music mode the navigator applies when a controller gains focus.
enum class Bgm : std::int32_t { NONE = 0, SAME = 1, PLAY = 2, CUSTOM = 3 };

/// The base of every screen and popup controller. The navigator calls OnSet, OnShow, OnHide, OnFocus and
/// OnKeyBack (see eng::NavigableController for the order); the fields below are the scene's settings.
/// The on-activated and on-deactivated callbacks (OnActive, OnDeactive) come from the engine base.
class QorController : public eng::NavigableController {
public:
    QorController();

    /// Music mode applied when this controller gains focus (NONE after the creation hook).
    Bgm BgmType = Bgm::NONE;
    /// Music for PLAY and CUSTOM (empty after the creation hook).
    std::string BgmName;
    /// The navigator keeps the scene, deactivated, after it closes (true after the creation hook).
    bool IsCache = true;
    /// Music the navigator considers current for this controller.
    std::string CurrentBgm;
    /// True from the end of the first start hook on.
    bool IsStarted = false;
    /// Whether OnShow plays `onEnableSound`.
    bool playSoundOnEnable = true;
    SFX onEnableSound = SFX::SFXPopup;
    /// On focus: show the medium rectangle / the combined banner / only the mediation banner. At most one
    /// of the three is set per scene.
    bool ShowMRec = false;
    bool ShowCombineBanner = false;
    bool ShowMaxBanner = false;

    /// Creation hook: resets the music settings and the cache flag.
    void Awake() override;
    /// Start hook: OnStartWithoutSceneManager when no navigator exists, then OnEnableFS, then IsStarted.
    void Start() override;
    /// Lets a scene run alone, without the navigator.
    virtual void OnStartWithoutSceneManager();
    /// Runs once the controller has started: from the start hook on the first activation, from the enable
    /// hook on every later one.
    virtual void OnEnableFS();
    void OnEnable() override;
    void OnSet(const std::any& data) override;
    /// Plays the show sound when `playSoundOnEnable` is set.
    void OnShow() override;
    void OnHide() override;
    void OnDisable() override;
    /// Gaining focus applies the scene's advertisement flags.
    void OnFocus(bool isFocus) override;
    /// Asks the navigator to close the top popup.
    void OnKeyBack() override;

    /// Hides every banner and the medium rectangle, then shows what the flags ask for.
    void ShowAds();

    /// Editing rules that keep the advertisement flags exclusive (setting one clears the other two).
    void OnMrecChange();
    void OnCombineBannerChange();
    void OnMaxBannerChange();

    bool KeepsSceneCached() const override { return IsCache; }
    eng::MusicMode GetMusicMode() const override { return static_cast<eng::MusicMode>(BgmType); }
    std::string GetMusicName() const override { return BgmName; }
    std::string GetCurrentMusic() const override { return CurrentBgm; }
    void SetCurrentMusic(const std::string& music) override { CurrentBgm = music; }
};
