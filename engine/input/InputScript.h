#pragma once

#include "engine/input/KeyCode.h"
#include "engine/math/Vec2.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A scripted input timeline for headless runs: text lines of "frame command arguments", parsed once and
/// handed out frame by frame. The format is in docs/content-formats.md, section "Scripted input".
class InputScript {
public:
    enum class Kind { Down, Move, Up, Cancel, KeyDown, KeyUp };
    struct Event {
        /// The frame (Time::frameCount(), the first frame is 1) whose input snapshot sees the event.
        long long frame = 0;
        Kind kind = Kind::Down;
        /// Game-screen pixels, origin bottom-left.
        Vec2 position;
        bool hasPosition = false;
        /// 0 is the mouse stand-in (left button); 1 and up are further touch-screen fingers.
        int finger = 0;
        KeyCode key = KeyCode::None;
        /// Line in the source text, for messages.
        int line = 0;
    };

    /// Parses a whole script; `source` names it in log lines. Each bad line is logged (source, line, reason)
    /// and skipped. Returns false when any line was bad; the good lines are kept either way.
    bool Parse(std::string_view text, const std::string& source);

    /// Removes and returns the events due at `frame` or earlier, in timeline order.
    std::vector<Event> TakeDue(long long frame);
    bool finished() const { return next >= events.size(); }
    /// The frame of the last event (0 when empty).
    long long lastFrame() const { return events.empty() ? 0 : events.back().frame; }
    const std::vector<Event>& allEvents() const { return events; }

private:
    std::vector<Event> events;
    std::size_t next = 0;
};

} // namespace eng
