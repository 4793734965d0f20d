/*
 * Turns argv into an AppOptions and refuses bad command lines before anything acts on them.
 * ParseAppOptions splits each argument into a name and an optional inline value, and a chain of
 * name tests passes the rest to small helper lambdas that fetch, check and store it. Rules that
 * span several flags, and the checks against the file system, wait until the loop is over, so
 * flags may come in any order. The first problem found fills the error text and ends the parse.
 * AppUsage holds the help text, whose ranges and choices repeat the ones tested here, so both
 * change together.
 */
#include "app/AppOptions.h"

#include "app/PopupAnswerer.h"
#include "engine/ui/SafeArea.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace {

// The whole text has to be the number: "10x" stops at the x, so ptr falls short of end and the
// result is false, although out may already hold 10. Out-of-range text comes back as an error code
// instead of wrapping. The empty test goes first because front() on an empty view is undefined.
template <class T> bool ParseNumber(std::string_view text, T& out) {
    if (text.empty() || text.front() == '+')
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

std::string AppUsage() {
    return "Usage: balloon-guard [options]\n"
           "\n"
           "Options:\n"
           "  --help               Show this help and exit.\n"
           "  --headless           Run without a window, at a fixed frame delta of 1/65 s.\n"
           "  --frames N           Run N frames, then exit (N >= 0). Without it the game runs until it "
           "quits.\n"
           "  --data-dir DIR       Keep saves and settings in DIR (default: $BG_DATA_DIR, else\n"
           "                       $XDG_DATA_HOME/balloon-guard, else ~/.local/share/balloon-guard).\n"
           "  --content-dir DIR    Read game content from DIR (default: $BG_CONTENT_DIR, else the built-in\n"
           "                       content folder).\n"
           "  --log FILE           Also append every log line to FILE.\n"
           "  --seed N             Seed the game's random numbers with N (0 to 18446744073709551615).\n"
           "  --screenshot FILE    Save a PNG of the frame given by --at to FILE.\n"
           "  --at FRAME           The frame (1 is the first) that --screenshot captures.\n"
           "  --input FILE         Play the scripted input timeline in FILE.\n"
           "  --level ID           Start straight in the level ID (for example LVL001).\n"
           "  --autoplay           Let the built-in player keep the balloon safe and answer the popups.\n"
           "  --answers LIST       How --autoplay answers the popups, as key=choice pairs separated by commas:\n"
           "                       claim=plain|multiplied, gift=use|keep|skip, revive=yes|no, lose=retry|home,\n"
           "                       rate=close|1|2|3|4|5\n"
           "                       (any of the first three may be 'seed'; unset ones are drawn from the seed).\n"
           "  --autoplay-reaction MS\n"
           "                       The built-in player acts on what it saw MS milliseconds ago (0 to 5000).\n"
           "  --autoplay-speed PX  The built-in player's finger moves at most PX pixels a second on the\n"
           "                       1080 x 1920 reference screen (a person: about 800 to 1500).\n"
           "  --autoplay-passive MODE\n"
           "                       The built-in player plays passively: 'still' never touches the protector,\n"
           "                       'park' holds it just above the balloon.\n"
           "  --safe-area L,T,R,B  Simulate a screen with insets of L, T, R, B pixels (a notch, a home bar).\n"
           "  --offline            Act as if the network were unreachable.\n"
           "  --ads on|off         Advertisements from the stand-in networks (default: on in a window, off\n"
           "                       headless); services/ads-sdk.json of the data folder sets fill and timing.\n"
           "  --opened-from-notification DATA\n"
           "                       Start as if opened from a local notification carrying DATA (its text\n"
           "                       index, such as 3; default: $BG_OPENED_FROM_NOTIFICATION).\n"
           "  --audio-out FILE     Mix the run's sound into the WAV file FILE (16-bit stereo, 44100 Hz)\n"
           "                       instead of playing it.\n"
           "\n"
           "Flags take their value as the next argument or after '=' (--frames=10).\n"
           "Exit status: 0 on success, 1 when the game cannot start, 2 for a bad command line.\n";
}

// Resets out first, so nothing from an earlier call survives. On failure out can be partly filled
// and should not be used; on success error is left as the caller passed it.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    out = AppOptions{};
    // Remembers that --at appeared, so that after the loop --at and --screenshot can each demand
    // the other.
    bool sawAt = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        // Unset and empty mean different things: without '=' a value comes from the next argument,
        // while "--log=" has an inline value that is empty and gets refused.
        std::optional<std::string_view> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first '=' only, so "--answers=claim=plain,revive=no" gives the name
            // "--answers" and the value "claim=plain,revive=no".
            if (auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        } else {
            error = "unexpected argument '" + std::string(arg) + "' (flags start with --; see --help)";
            return false;
        }

        // Even a bare trailing '=' counts as a value here, so "--offline=" is refused just like
        // "--offline=yes".
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = std::string(name) + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // The next argument is taken as it stands, even if it starts with a dash: "--frames -5"
        // hands "-5" to the range check, which then reports it.
        auto value = [&](std::string_view& target, const char* what) {
            if (inlineValue) {
                target = *inlineValue;
            } else if (i + 1 < argc) {
                // Advances the loop's own index, so the value is not read again as a flag on the
                // next pass.
                target = argv[++i];
            } else {
                error = std::string(name) + " needs " + what;
                return false;
            }
            // An empty string in AppOptions stands for "not given" in the checks after the loop,
            // so an empty value must not get through.
            if (target.empty()) {
                error = std::string(name) + " needs " + what + ", not an empty value";
                return false;
            }
            return true;
        };
        // The minimum is inclusive and there is no upper limit besides that of long long. "--at 0"
        // parses but is below 1, so it fails and target stays unset.
        auto count = [&](std::optional<long long>& target, long long minimum, const char* what) {
            std::string_view text;
            if (!value(text, what))
                return false;
            long long n = 0;
            if (!ParseNumber(text, n) || n < minimum) {
                error = std::string(name) + ": '" + std::string(text) + "' is not " + what;
                return false;
            }
            target = n;
            return true;
        };
        auto text = [&](std::string& target, const char* what) {
            std::string_view v;
            if (!value(v, what))
                return false;
            target = std::string(v);
            return true;
        };

        // A repeated flag with a value overwrites the earlier one, so "--frames 5 --frames 9" runs
        // 9 frames.
        bool ok = true;
        if (name == "--help" || name == "-h") {
            ok = flag(out.help);
        } else if (name == "--headless") {
            ok = flag(out.headless);
        } else if (name == "--autoplay") {
            ok = flag(out.autoplay);
        } else if (name == "--autoplay-reaction") {
            std::optional<long long> ms;
            ok = count(ms, 0, "a number of milliseconds (0 to 5000)");
            // count checks only the lower end. 5000 passes and 5001 does not, which also keeps the
            // cast to int lossless.
            if (ok && *ms > 5000) {
                error = "--autoplay-reaction: '" + std::to_string(*ms) + "' is not a number of milliseconds (0 to 5000)";
                ok = false;
            }
            if (ok)
                out.autoplayReactionMs = static_cast<int>(*ms);
        } else if (name == "--autoplay-speed") {
            std::string_view v;
            ok = value(v, "pixels per second");
            float speed = 0.0f;
            // from_chars accepts "nan" and "inf" for floats. The form !(speed > 0) catches NaN,
            // which speed <= 0 would let through, and the upper bound catches infinity. Zero is
            // refused because the field uses it for "unlimited".
            if (ok && (!ParseNumber(v, speed) || !(speed > 0.0f) || speed > 1e6f)) {
                error = "--autoplay-speed: '" + std::string(v) + "' is not a speed in pixels per second (above 0)";
                ok = false;
            }
            if (ok)
                out.autoplaySpeed = speed;
        } else if (name == "--autoplay-passive") {
            ok = text(out.autoplayPassive, "a mode (still or park)");
            if (ok && out.autoplayPassive != "still" && out.autoplayPassive != "park") {
                error = "--autoplay-passive: '" + out.autoplayPassive + "' is not a mode (still or park)";
                ok = false;
            }
        } else if (name == "--frames") {
            ok = count(out.frames, 0, "a whole number of frames (0 or more)");
        } else if (name == "--at") {
            ok = count(out.screenshotFrame, 1, "a frame number (1 or more)");
            sawAt = true;
        } else if (name == "--seed") {
            std::string_view v;
            std::uint64_t seed = 0;
            ok = value(v, "a number");
            // For an unsigned type from_chars takes no minus sign, so "-1" is an error instead of
            // wrapping to a huge seed.
            if (ok && !ParseNumber(v, seed)) {
                error = "--seed: '" + std::string(v) + "' is not a number from 0 to 18446744073709551615";
                ok = false;
            }
            if (ok)
                out.seed = seed;
        } else if (name == "--data-dir") {
            ok = text(out.dataDir, "a folder");
        } else if (name == "--content-dir") {
            ok = text(out.contentDir, "a folder");
        } else if (name == "--log") {
            ok = text(out.logFile, "a file");
        } else if (name == "--screenshot") {
            ok = text(out.screenshotFile, "a file");
        } else if (name == "--input") {
            ok = text(out.inputFile, "a file");
        } else if (name == "--level") {
            ok = text(out.levelId, "a level id");
        } else if (name == "--answers") {
            ok = text(out.answers, "a list of key=choice pairs");
            // The parsed map is thrown away: this call only validates, and the text itself is what
            // AppOptions keeps.
            std::map<std::string, std::string> parsed;
            std::string why;
            if (ok && !PopupAnswerer::Parse(out.answers, parsed, why)) {
                error = "--answers: " + why;
                ok = false;
            }
        } else if (name == "--audio-out") {
            ok = text(out.audioOut, "a file");
        } else if (name == "--offline") {
            ok = flag(out.offline);
        } else if (name == "--ads") {
            std::string v;
            ok = text(v, "on or off");
            if (ok && v != "on" && v != "off") {
                error = "--ads: '" + v + "' is not on or off";
                ok = false;
            }
            // Stored only when the flag is given, so an explicit "off" stays distinct from unset,
            // where the default depends on headless.
            if (ok)
                out.ads = v == "on";
        } else if (name == "--opened-from-notification") {
            std::string data;
            ok = text(data, "the notification's data");
            if (ok)
                out.openedFromNotification = data;
        } else if (name == "--safe-area") {
            ok = text(out.safeArea, "four insets L,T,R,B");
            // Parsed only to validate the text; the insets are dropped and the string is kept.
            eng::SafeAreaInsets insets;
            if (ok && !eng::SafeArea::Parse(out.safeArea, insets)) {
                error = "--safe-area: '" + out.safeArea + "' is not four non-negative numbers L,T,R,B";
                ok = false;
            }
        } else {
            error = "unknown flag '" + std::string(name) + "' (see --help)";
            ok = false;
        }
        // Stops at the first bad flag, so later arguments are not looked at and error describes
        // just one problem.
        if (!ok)
            return false;
    }
    // Help skips the checks below, so "--help --at 3" succeeds, but an unknown flag beside --help
    // has already failed in the loop.
    if (out.help)
        return true;

    // Tests the stored values, not whether the flags appeared: "--autoplay-reaction 0" equals the
    // default and passes without --autoplay. The comma expression sets error and then yields
    // false.
    if (!out.autoplay && (out.autoplayReactionMs > 0 || out.autoplaySpeed > 0.0f || !out.autoplayPassive.empty()))
        return error = "--autoplay-reaction, --autoplay-speed and --autoplay-passive need --autoplay", false;
    if (!out.screenshotFile.empty() && !sawAt)
        return error = "--screenshot needs --at FRAME", false;
    if (sawAt && out.screenshotFile.empty())
        return error = "--at needs --screenshot FILE", false;
    // Frames count from 1, so with --frames 10 the last is 10: --at 10 passes and --at 11 fails.
    // With --frames 0 any --at fails.
    if (out.frames && out.screenshotFrame && *out.screenshotFrame > *out.frames)
        return error = "--at " + std::to_string(*out.screenshotFrame) +
                       " is after the last frame (--frames " + std::to_string(*out.frames) + ")",
               false;
    // Passing an error code keeps these queries from throwing. A path that cannot be examined
    // simply answers false, and so counts as not being a folder or file.
    std::error_code ec;
    if (!out.contentDir.empty() && !std::filesystem::is_directory(out.contentDir, ec))
        return error = "--content-dir: '" + out.contentDir + "' is not a folder", false;
    if (!out.inputFile.empty() && !std::filesystem::is_regular_file(out.inputFile, ec))
        return error = "--input: no file '" + out.inputFile + "'", false;
    // Unlike the content folder, the data folder may be absent; only an existing path that is not
    // a folder is refused.
    if (!out.dataDir.empty() && std::filesystem::exists(out.dataDir, ec) &&
        !std::filesystem::is_directory(out.dataDir, ec))
        return error = "--data-dir: '" + out.dataDir + "' is a file, not a folder", false;
    return true;
}
