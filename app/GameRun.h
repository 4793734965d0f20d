#pragma once

#include "app/AppOptions.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace eng {
class Engine;
} // namespace eng
class AutoPlayer;
class PopupAnswerer;

/// A level run started from the command line, and everything that watches it:
///
/// - the game's start-up (camera, target frame rate, data tables, profile, navigator, the level run's
///   controller) until the start-up scene of the screens exists;
/// - "ScreenGame" opened through the navigator and GameController::LoadGame once the tables have loaded;
/// - the advertisement facade (advertisements off);
/// - in headless runs, one JSON line per game event on stdout (docs/headless.md);
/// - with --autoplay, the built-in player (AutoPlayer) and its answers to the popups (PopupAnswerer).
class GameRun {
public:
    /// Frames per second the game logic is tuned for: every frame advances it by 1 / kFrameRate s, in a
    /// window (paced to this rate) as headless.
    static constexpr int kFrameRate = 65;

    explicit GameRun(const AppOptions& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// Call once the engine modules are up, before the first frame.
    void Start(eng::Engine& engine);

    /// The level the run starts on: --level, else the profile's highest level, else the first level.
    const std::string& Level() const { return level; }

private:
    void PrintEvent(const std::string& event, const nlohmann::ordered_json& fields);

    AppOptions options;
    std::string level;
    eng::Engine* engine = nullptr;
    eng::Handle<eng::Component> driver;
    int eventSubscription = 0;
    int visibilityHook = 0;
    std::unique_ptr<AutoPlayer> autoPlayer;
    std::unique_ptr<PopupAnswerer> popupAnswerer;
};
