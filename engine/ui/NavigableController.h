#pragma once

#include "engine/core/Component.h"

#include <any>
#include <functional>
#include <string>

namespace eng {

/// How the navigator treats music when a controller gains focus.
enum class MusicMode {
    None = 0,   ///< stop the music
    Same = 1,   ///< keep playing the music of the scene below
    Play = 2,   ///< play the controller's own music
    Custom = 3, ///< stop the music; the controller plays its own
};

/// What the screen navigator calls on the one controller of each screen or popup scene. The game's
/// controller base derives from it; the navigator never sees game types.
///
/// Hook order on the first open: Awake and OnEnable (during the load), the on-activated callback, OnSet, the
/// show animation (Start runs before the next frame, as for any new component), then OnFocus(true) and
/// OnShow when the animation ends. On a later open: the on-activated callback, OnEnable (the root is
/// activated), OnSet, the show animation, OnFocus(true), OnShow. On close: OnFocus(false), OnHide, the hide
/// animation, the on-deactivated callback, OnDisable.
class NavigableController : public Component {
public:
    /// Takes the controller that became active or inactive.
    using Callback = std::function<void(NavigableController*)>;

    /// Set by the navigator for each open; run once when the scene becomes active, then cleared.
    Callback OnActive;
    /// Set by the navigator for each open; run once when the scene is deactivated, then cleared.
    Callback OnDeactive;

    /// Receives the data of each open (empty for none).
    virtual void OnSet(const std::any& data) { (void)data; }
    /// The scene has appeared (its show animation ended).
    virtual void OnShow() {}
    /// The scene starts to close.
    virtual void OnHide() {}
    /// Gains (true) or loses (false) the top of the navigator's stack.
    virtual void OnFocus(bool isFocus) { (void)isFocus; }
    /// The back key was pressed while this scene was on top.
    virtual void OnKeyBack() {}

    /// Whether the navigator keeps the scene (deactivated) after it closes; false destroys it.
    virtual bool KeepsSceneCached() const { return true; }
    virtual MusicMode GetMusicMode() const { return MusicMode::None; }
    /// The controller's own music, for Play and Custom.
    virtual std::string GetMusicName() const { return {}; }
    /// The music the navigator considers current for this controller.
    virtual std::string GetCurrentMusic() const { return currentMusic; }
    virtual void SetCurrentMusic(const std::string& music) { currentMusic = music; }

private:
    std::string currentMusic;
};

} // namespace eng
