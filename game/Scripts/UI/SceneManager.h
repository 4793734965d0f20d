#pragma once

#include "engine/ui/Navigator.h"

#include <optional>
#include <string>

/// The game's screen navigator, held by the first scene. Every open screen, open popup and close request of
/// the game goes to it; its first-scene step starts the rest of the game.
class SceneManager : public eng::Navigator {
public:
    /// Frame rate the game asks for (not 60).
    static constexpr int kTargetFrameRate = 65;
    /// The camera shows 2 x this many world units across on every screen.
    static constexpr float kCameraHalfWidth = 2.7f;

    /// Opens the first screen (as the navigator does), then: the target frame rate, the camera's size, the
    /// data tables loading in the background (GameController.dataLoaded on completion), the profile read
    /// before it returns, haptics, and one touch only.
    void OnFirstSceneLoad() override;

    /// Replaces the first scene's first-screen setting for this launch ("" opens none: the command line's
    /// --level starts a level instead). Set before the first scene loads.
    static inline std::optional<std::string> firstScreenOverride;

    /// The orthographic size that shows 5.4 world units across at a camera aspect (width / height).
    static float OrthographicSizeFor(float aspect) { return kCameraHalfWidth / aspect; }

private:
    /// The table loader's completion action, made once and reused.
    static void OnDataLoaded();
    /// Tables that cannot be loaded end the run with status 1.
    static void OnDataFailed(const std::string& why);
};
