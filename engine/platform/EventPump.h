#pragma once

namespace eng {

/// Drains the window system's event queue once a frame and hands every event to the modules that want it:
/// input (touches, mouse, keys) and the application lifecycle (minimise, restore, close, Ctrl+Q).
/// Windowed runs only; headless runs have no event queue.
void PumpEvents();

} // namespace eng
