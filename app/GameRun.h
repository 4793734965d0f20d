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
/// - with --level, "ScreenGame" opened through the navigator and GameController::LoadGame once the first
///   scene's start-up (SceneManager::OnFirstSceneLoad) has loaded the tables;
/// - with --autoplay and no --level, a tap on the home screen's Play button whenever the home screen is up;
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

    /// The level the run starts on (--level), or empty when the game starts from the home screen.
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
