#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/math/Vec2.h"
#include "engine/ui/SafeArea.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Navigator;
} // namespace eng

namespace bgtest {

struct HarnessOptions {
    /// The game screen in pixels.
    int width = 540;
    int height = 960;
    /// Seed of the engine's random generator.
    std::uint64_t seed = 1;
    /// Make the headless render device (needed for screenshots; the UI lays out and takes taps without it).
    bool render = true;
    /// Content folder; empty for the usual lookup (BG_CONTENT_DIR, then the source tree's content/).
    std::filesystem::path contentDir;
    /// Simulated safe-area insets.
    eng::SafeAreaInsets safeArea;
    /// Put a navigator in the first scene (with its first screen unset; open one with OpenScreen).
    bool navigator = true;
};

/// A headless engine for screen tests: every module set up headless at the fixed 1/65 s delta, seeded, with
/// a private data folder, the content catalogue loaded and a navigator in place. Taps go through the input
/// module's touch 0 like a finger's, so they reach only what a player could reach (a dim layer or the input
/// shield catches them as it would a finger).
///
///     bgtest::ScreenHarness h;
///     h.OpenScreen("ScreenGame");
///     h.Tap("ScreenGame/btnPause");
///     h.RunUntil([&] { return h.TopScene() == "PopupPause"; });
class ScreenHarness {
public:
    explicit ScreenHarness(HarnessOptions options = {});
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    eng::Engine& engine() { return *enginePtr; }
    eng::Navigator* navigator() const;
    /// Log lines since the harness started.
    eng::LogCapture& log() { return *capture; }
    const std::filesystem::path& dataFolder() const { return dataDir; }

    /// Runs frames of the fixed delta.
    void Step(int frames = 1);
    /// Runs frames until the predicate holds (tested before each frame) or `maxFrames` have run. Returns
    /// whether it held.
    bool RunUntil(const std::function<bool()>& predicate, int maxFrames = 600);
    /// Runs until the navigator has no open or close waiting or running (and its shield is down).
    bool RunUntilIdle(int maxFrames = 600);

    /// Asks the navigator for a screen or a popup and runs until it is idle again.
    bool OpenScreen(const std::string& name, int maxFrames = 600);
    bool OpenPopup(const std::string& name, int maxFrames = 600);

    /// An active object by path: the first name is a scene (a screen or popup the navigator loaded) or a
    /// root object; each further name is a descendant at any depth below the previous one
    /// ("PopupPause/btnHome" finds btnHome anywhere in the pause popup). Null when there is none.
    eng::GameObject* Find(const std::string& path) const;
    /// Taps the centre of the object's rectangle with touch 0 (press in one frame, release in the next) and
    /// runs those two frames. False, logged, when the object is missing, inactive or has no rectangle on
    /// screen. What the tap hits is decided by hit testing, as for a finger.
    bool Tap(const std::string& path);
    /// Taps a screen point (pixels, origin bottom-left).
    void TapAt(eng::Vec2 screenPoint);
    /// Drags touch 0 from one point to another over `frames` frames, then lifts it.
    void Drag(eng::Vec2 from, eng::Vec2 to, int frames = 10);
    /// Presses and releases the back key (Escape), running two frames.
    void PressBack();

    /// The text of the label on the object at `path` (empty when there is none; check Find first).
    std::string LabelText(const std::string& path) const;
    /// The object's rectangle on screen (pixels, origin bottom-left); empty when it has none.
    eng::Rect ScreenRect(const std::string& path) const;

    /// The navigator's top scene name ("" for none), its current screen and its popup stack (top last).
    std::string TopScene() const;
    std::string CurrentScreen() const;
    std::vector<std::string> PopupStack() const;

    /// Writes the last drawn frame as a PNG (needs `render`). False with `error` set on failure.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

private:
    HarnessOptions options;
    std::unique_ptr<eng::LogCapture> capture;
    std::unique_ptr<eng::Engine> enginePtr;
    std::filesystem::path dataDir;
};

} // namespace bgtest
