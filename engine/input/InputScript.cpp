/*
 * Turns script text into a timeline of input events sorted by frame, then hands those events out
 * as the caller's frame number advances. Parse cuts the text into lines and words, and a
 * LineParser walks a line's arguments, keeping the first error it meets. Short commands such as
 * tap, drag and key expand here into plain down, move, up and key events, so a consumer sees only
 * the basic kinds. TakeDue moves a cursor over the sorted list, which is why Parse must sort and
 * reset that cursor before any event is taken.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace eng {

namespace {

constexpr int kMaxFinger = 31;
// Together with the drag limit this keeps sums such as start + length + 1 far inside the range of
// long long.
constexpr long long kMaxFrame = 1'000'000'000;
// Caps what one line can expand to: 100000 moves plus the press and the release. The drag error
// message spells this number out as text, so change both together.
constexpr long long kMaxDragFrames = 100'000;

// The words are views into the caller's text, not copies, so they are valid only while that text
// lives. '\r' counts as a blank, which lets files with Windows line ends parse the same way.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // Blanks at the end of a line leave start equal to i, and no empty word is added.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number: "12x" stops early and is refused, as are an empty word, a
// leading '+' and a value that overflows.
std::optional<long long> ParseInteger(std::string_view word) {
    long long value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<float> ParseNumber(std::string_view word) {
    // from_chars for floats is in libstdc++ 11+, which the project requires anyway.
    float value = 0.0f;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars accepts "inf" and "nan", so a finite value has to be checked for separately.
    if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A cursor over one line's words. It starts at 2 because words 0 and 1 are the frame and the
// command. The steps return false on failure, so they chain with && and stop at the first bad
// argument.
struct LineParser {
    std::vector<std::string_view> words;
    std::size_t at = 2;
    std::string error;

    // Keeps only the first reason and returns false, so a caller can record the error and fail in
    // one expression.
    bool Fail(std::string reason) {
        if (error.empty())
            error = std::move(reason);
        return false;
    }
    bool More() const { return at < words.size(); }

    bool Point(Vec2& out) {
        if (at + 2 > words.size())
            return Fail("expected a position 'x y'");
        auto x = ParseNumber(words[at]);
        auto y = ParseNumber(words[at + 1]);
        if (!x || !y)
            return Fail("bad position '" + std::string(words[at]) + " " + std::string(words[at + 1]) + "'");
        out = {*x, *y};
        at += 2;
        return true;
    }

    // The optional "finger N" suffix of pointer commands.
    bool Finger(int& finger) {
        finger = 0;
        if (!More())
            return true;
        if (words[at] != "finger")
            return Fail("unexpected '" + std::string(words[at]) + "'");
        if (at + 1 >= words.size())
            return Fail("'finger' needs a number");
        auto n = ParseInteger(words[at + 1]);
        if (!n || *n < 0 || *n > kMaxFinger)
            return Fail("finger must be 0.." + std::to_string(kMaxFinger) + ", got '" +
                        std::string(words[at + 1]) + "'");
        finger = static_cast<int>(*n);
        at += 2;
        return true;
    }

    // Run last, so leftover words make the line bad instead of being silently dropped.
    bool End() { return More() ? Fail("unexpected '" + std::string(words[at]) + "'") : true; }
};

} // namespace

bool InputScript::Parse(std::string_view text, const std::string& source) {
    std::vector<Event> parsed;
    bool ok = true;
    int lineNumber = 0;
    std::size_t pos = 0;
    // The <= lets the text after the last '\n' be read as a line, even when it is empty; pos then
    // becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so reported numbers match the source
        // text.
        ++lineNumber;
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);

        LineParser p;
        p.words = SplitWords(line);
        if (p.words.empty())
            continue;

        auto report = [&](const std::string& reason) {
            Log::Warning("Input script " + source + ":" + std::to_string(lineNumber) + ": " + reason +
                         " (line skipped)");
            ok = false;
        };
        auto frame = ParseInteger(p.words[0]);
        if (!frame || *frame < 0 || *frame > kMaxFrame) {
            report("expected a frame number first, got '" + std::string(p.words[0]) + "'");
            continue;
        }
        if (p.words.size() < 2) {
            report("missing command after the frame number");
            continue;
        }
        std::string_view command = p.words[1];
        // Events gather here first and join the timeline only if the whole line is good, so a bad
        // line never leaves half a gesture behind.
        std::vector<Event> out;
        Event e;
        e.frame = *frame;
        e.line = lineNumber;

        bool good = false;
        if (command == "down" || command == "move") {
            e.kind = command == "down" ? Kind::Down : Kind::Move;
            e.hasPosition = true;
            good = p.Point(e.position) && p.Finger(e.finger) && p.End();
            out.push_back(e);
        } else if (command == "up") {
            e.kind = Kind::Up;
            // The position is optional for a release. "9 up finger 2" goes straight to the suffix
            // and leaves hasPosition false, while "9 up 10 20 finger 2" reads the point first.
            if (p.More() && p.words[p.at] != "finger") {
                e.hasPosition = true;
                good = p.Point(e.position);
            } else {
                good = true;
            }
            good = good && p.Finger(e.finger) && p.End();
            out.push_back(e);
        } else if (command == "cancel") {
            e.kind = Kind::Cancel;
            good = p.Finger(e.finger) && p.End();
            out.push_back(e);
        } else if (command == "tap") {
            e.hasPosition = true;
            good = p.Point(e.position) && p.Finger(e.finger) && p.End();
            e.kind = Kind::Down;
            out.push_back(e);
            e.kind = Kind::Up;
            // The release falls one frame after the press: "5 tap 10 20" gives Down at 5 and Up at
            // 6.
            e.frame += 1;
            out.push_back(e);
        } else if (command == "drag") {
            Vec2 from;
            Vec2 to;
            long long frames = 0;
            good = p.Point(from) && p.Point(to);
            if (good) {
                auto n = p.More() ? ParseInteger(p.words[p.at]) : std::nullopt;
                if (!n || *n < 1 || *n > kMaxDragFrames)
                    good = p.Fail("drag needs a frame count 1..100000");
                else {
                    frames = *n;
                    ++p.at;
                }
            }
            good = good && p.Finger(e.finger) && p.End();
            if (good) {
                // Down at the first frame, then one move per frame reaching the end point, then the release.
                e.hasPosition = true;
                e.kind = Kind::Down;
                e.position = from;
                out.push_back(e);
                for (long long i = 1; i <= frames; ++i) {
                    Event m = e;
                    m.kind = Kind::Move;
                    m.frame = *frame + i;
                    // The fraction ends at exactly 1. "10 drag 0 0 100 0 4" gives Down at 10,
                    // moves at 11 to 14 with x = 25, 50, 75 and 100, and Up at 15.
                    m.position = Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames));
                    out.push_back(m);
                }
                Event u = e;
                u.kind = Kind::Up;
                u.frame = *frame + frames + 1;
                u.position = to;
                out.push_back(u);
            }
        } else if (command == "key" || command == "keydown" || command == "keyup") {
            if (!p.More()) {
                good = p.Fail("'" + std::string(command) + "' needs a key name");
            } else {
                e.key = KeyCodeFromName(p.words[p.at]);
                // None doubles as the "no such name" result, so it cannot be scripted as a key.
                if (e.key == KeyCode::None)
                    good = p.Fail("unknown key '" + std::string(p.words[p.at]) + "'");
                else {
                    ++p.at;
                    good = p.End();
                }
            }
            if (command == "keyup") {
                e.kind = Kind::KeyUp;
                out.push_back(e);
            } else {
                e.kind = Kind::KeyDown;
                out.push_back(e);
                if (command == "key") {
                    // A press: the release is seen in the next frame.
                    e.kind = Kind::KeyUp;
                    e.frame += 1;
                    out.push_back(e);
                }
            }
        } else {
            report("unknown command '" + std::string(command) + "'");
            continue;
        }
        if (!good) {
            report(p.error);
            continue;
        }
        parsed.insert(parsed.end(), out.begin(), out.end());
    }
    // Lines may come in any order; within a frame they keep the order they were written in.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // Replaces any earlier timeline, even when some lines were bad, and restarts the cursor with
    // it.
    events = std::move(parsed);
    next = 0;
    return ok;
}

// Events from skipped frames are delivered late rather than lost, because everything up to `frame`
// is taken. Only the cursor moves; the events stay stored, so lastFrame and allEvents still cover
// the whole script.
std::vector<InputScript::Event> InputScript::TakeDue(long long frame) {
    std::vector<Event> due;
    while (next < events.size() && events[next].frame <= frame)
        due.push_back(events[next++]);
    return due;
}

} // namespace eng
