#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace eng {
class Engine;
} // namespace eng

/// How the built-in player answers the popups of a run (--autoplay), through taps on their buttons as a
/// player's finger would make them, a moment after each popup has appeared. Each choice is drawn from the
/// seed unless --answers fixes it, and is posted as "autoplay_answer" on the event log:
///
///     claim=plain|multiplied|seed   the win popup's claim
///     gift=use|keep|skip|seed       the gift chest: open and use the balloon, open and keep it, or skip
///     revive=yes|no|seed            the revive offer
///     lose=retry|home               the lose popup (retry by default, so the run goes on)
///     rate=close|1|2|3|4|5|seed     the rating popup: close it from its backdrop, or pick that many stars
///                                   (one to four are then submitted; five launch the store review)
///
/// The pause and quit popups are answered with resume and stay; the no-internet popup is left to the
/// connectivity watch.
class PopupAnswerer {
public:
    PopupAnswerer(eng::Engine& engine, std::uint64_t seed, const std::string& answers);
    ~PopupAnswerer();
    PopupAnswerer(const PopupAnswerer&) = delete;
    PopupAnswerer& operator=(const PopupAnswerer&) = delete;

    /// Reads an --answers value into key -> choice; false with `error` for an unknown key or choice.
    static bool Parse(const std::string& answers, std::map<std::string, std::string>& out, std::string& error);

    /// Real seconds a popup stays up before the player answers it, and between two taps on one popup.
    static constexpr double kAnswerDelay = 1.0;

private:
    void OnPopupOpened(const std::string& name);
    void Think();
    std::string Decide(const std::string& key, const char* first, const char* second);
    bool TapButton(const std::string& popup, const std::string& button);

    eng::Engine* engine = nullptr;
    int hook = 0;
    int subscription = 0;
    std::map<std::string, std::string> fixed;
    std::mt19937_64 rng;
    /// The popup being answered, what was decided for it, and when the next tap may come.
    std::string popup;
    std::string decision;
    double readyAt = 0.0;
    /// Presses of an advertisement button while its popup stayed (no advertisement to show).
    int adPresses = 0;
};
