#pragma once

#include "engine/math/Vec2.h"

namespace eng {

/// Where a finger is in its life on the screen, as seen by one frame.
enum class TouchPhase {
    Began,      ///< it went down this frame
    Moved,      ///< it moved since the last frame
    Stationary, ///< it is down and did not move since the last frame
    Ended,      ///< it was lifted this frame (reported for this one frame)
    Canceled,   ///< the system took it away (window lost focus); reported for this one frame
};

/// One finger as the current frame sees it.
struct Touch {
    /// Stable for the finger's whole life; the mouse is finger 0 when that id is free.
    int fingerId = 0;
    /// Game-screen pixels, origin bottom-left (what Camera::ScreenToWorldPoint takes).
    Vec2 position;
    /// Movement since the previous frame in screen pixels (zero in the frame it began).
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Canceled;
};

const char* ToString(TouchPhase phase);

} // namespace eng
