#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// What the command line asked for.
struct AppOptions {
    bool help = false;
    /// No window: frames run at the fixed headless delta.
    bool headless = false;
    /// Frames to run before exiting; unset runs until the game quits.
    std::optional<long long> frames;
    std::string dataDir;
    std::string contentDir;
    std::string logFile;
    /// Seed of the game's random stream; unset picks one from the clock.
    std::optional<std::uint64_t> seed;
    /// A PNG written after the frame `screenshotFrame` (1 is the first frame).
    std::string screenshotFile;
    std::optional<long long> screenshotFrame;
    /// A scripted input timeline played into the run.
    std::string inputFile;
    /// The level to start in, skipping the home screen.
    std::string levelId;
    /// The built-in player protects the balloon by itself.
    bool autoplay = false;
    /// How the built-in player answers the popups ("claim=plain,revive=no"); unset answers come from the seed.
    std::string answers;
    /// The built-in player's profile: reaction in milliseconds, finger speed in pixels per second on the
    /// 1080 x 1920 reference screen (0: unlimited), and a passive way of playing ("still", "park", or empty).
    int autoplayReactionMs = 0;
    float autoplaySpeed = 0.0f;
    std::string autoplayPassive;
    /// Simulated safe-area insets "L,T,R,B" in pixels (a phone's notch and home bar); empty for none.
    std::string safeArea;
    /// Write the mixed sound of the run to this WAV file (instead of the sound device).
    std::string audioOut;
    /// Report the network as unreachable.
    bool offline = false;
    /// Advertisements on (the stand-in networks serve them); headless runs have them off unless asked.
    std::optional<bool> ads;
    /// The data of the local notification the game is opened from (unset: opened normally, unless
    /// BG_OPENED_FROM_NOTIFICATION says otherwise).
    std::optional<std::string> openedFromNotification;
};

/// Reads the flags (argv[0] is the program). Returns false with a one-line `error` for an unknown flag, a
/// missing or bad value, or flags that need each other.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);

/// The --help text: every flag with what it does.
std::string AppUsage();
