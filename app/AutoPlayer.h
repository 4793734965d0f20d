#pragma once

#include "engine/math/Vec2.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>

namespace eng {
class Engine;
} // namespace eng
class GameController;

/// How the player plays.
struct AutoPlayerProfile {
    /// Milliseconds between what happens and the finger acting on it (0: at once).
    int reactionMs = 0;
    /// Fastest finger, pixels per second on the 1080 x 1920 reference screen (0: unlimited).
    float fingerSpeed = 0.0f;
    enum class Passive {
        None,  ///< plays
        Still, ///< never touches the protector (taps the first-run hints away, nothing else)
        Park,  ///< moves the protector just above the balloon and holds it there
    };
    Passive passive = Passive::None;
};

/// The built-in player (--autoplay). It plays through the same touch a player's finger makes: finger 0 goes
/// down on the protector (so the drag keeps no offset) and moves where the protector should be, injected
/// into the input module after each frame's game work, so the protector follows one frame later as it
/// would follow a finger.
///
/// Each frame it looks ahead at what could reach the balloon (the obstacles on screen and shooters' shots,
/// moved along their velocity, gravity or the course's scroll for two seconds), takes the one that would
/// reach it first (or would bounce off the protector near the balloon), meets it as high as the protector
/// can get there and strikes it from the column's side, outwards and up, going round it rather than through
/// it; too late for that, it stands between it and the balloon. A sweeper that can be stopped is touched
/// while it is off to the side. With nothing coming it collects a booster on screen, else waits above the
/// balloon. It also taps away the first-run hints; the popups are answered by PopupAnswerer.
///
/// A profile makes it play like a person (--autoplay-reaction, --autoplay-speed): it then acts on what it
/// saw that many milliseconds ago and moves the finger no faster than a hand does; or it plays one of the
/// passive ways tools/difficulty.py uses to check that no level is won by doing nothing.
// BG_AUTOPLAY_FROM=N keeps the built-in player and its popup answers idle before frame N, so a scripted
// start (--input) can be played first and the player takes over after it (recording sessions with
// BG_INPUT_RECORD, docs/headless.md). 0 (the default) plays from the first frame.
long long AutoPlayStartFrame();

class AutoPlayer {
public:
    using Profile = AutoPlayerProfile;

    /// `seed` varies the player's habits, so different seeds play a level differently.
    AutoPlayer(eng::Engine& engine, std::uint64_t seed, Profile profile = {});
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    /// What the player decided in the last frame (tools, tests).
    struct Decision {
        eng::Vec2 target{};
        /// "threat", "block" (too late to meet it), "stop sweeper", "booster", "wait", "park", or "" when
        /// it did not play this frame.
        std::string reason;
        /// Seconds until the chosen threat would reach the balloon.
        float threatTime = 0.0f;
        /// The chosen threat, for the trace.
        std::string threatName;
    };
    const Decision& LastDecision() const { return decision; }

    /// Seconds ahead the player looks.
    static constexpr float kLookAhead = 2.0f;
    /// World units per second the player counts on the protector covering (below its top speed).
    static constexpr float kReachSpeed = 16.0f;
    /// Where the protector waits when nothing is coming: this far above the balloon.
    static constexpr float kWaitHeight = 1.5f;
    /// Where the parked passive player holds the protector: this far above the balloon's centre.
    static constexpr float kParkHeight = 0.9f;
    /// Width of the reference screen that --autoplay-speed is measured on, pixels.
    static constexpr float kReferenceWidth = 1080.0f;

private:
    void Think();
    eng::Vec2 ChooseTarget(GameController& game, eng::Vec2 protectorPos, float protectorRadius);
    void Press(eng::Vec2 screen);
    void MoveTo(eng::Vec2 screen);
    void Lift();
    /// The finger's way to `screen` this frame: the target seen `reaction` ago, at most at finger speed.
    void Steer(eng::Vec2 screen);

    /// Targets decided in the last frames, oldest first: the finger follows the one `reactionFrames` old.
    struct Seen {
        eng::Vec2 target;
        double time = 0.0;
    };
    std::deque<Seen> seen;
    /// A person is not a machine: the reaction time wanders around its mean and the finger misses its
    /// point a little, both redrawn now and then (only with a profile).
    std::mt19937_64 noise;
    double reaction = 0.0;
    eng::Vec2 aimError{};
    double nextWander = 0.0;
    eng::Engine* engine = nullptr;
    Profile profile;
    float waitOffsetX = 0.0f;
    float waitHeight = kWaitHeight;
    float reachSpeed = kReachSpeed;
    float preferredSide = 1.0f;
    /// BG_AUTOPLAY_TRACE set: every decision goes to the log.
    bool trace = false;
    int hook = 0;
    bool fingerDown = false;
    eng::Vec2 fingerScreen{};
    Decision decision;
    /// Where each moving obstacle was in the last frame, to tell how fast tweened ones move.
    std::unordered_map<const void*, eng::Vec2> lastPositions;
    std::unordered_map<const void*, eng::Vec2> currentPositions;
};
