#pragma once

#include <string>
#include <vector>

namespace eng {

class Engine;
class RenderDevice;

/// How rendering is set up.
struct RenderOptions {
    /// Draw into a software surface instead of a window (no display needed).
    bool headless = true;
    /// The game screen in pixels (headless) or the window's first size (windowed); portrait 9:16 by default.
    int width = 540;
    int height = 960;
    std::string title = "Balloon Guard";
    /// Windowed: try a hardware-accelerated renderer before the software one.
    bool preferAccelerated = true;
    bool resizable = true;
    /// Sorting layers back to front; empty keeps the current list ("Default" alone at first).
    std::vector<std::string> sortingLayers;
    /// Font files; empty for the DejaVu fonts.
    std::string fontRegular;
    std::string fontBold;
};

/// Makes the render device (window or headless surface) and adds the Visibility and Render phase hooks to
/// `engine`. Calling it again replaces the device and the hooks. False, logged, when the device cannot be
/// made (the engine then runs without drawing; the visibility pass still runs).
bool InitRender(Engine& engine, const RenderOptions& options);
/// Removes the hooks and closes the device.
void ShutdownRender();
/// The device InitRender made, or null.
RenderDevice* RenderModuleDevice();
/// Saves a PNG of frame `frame` (Time::frameCount(), the first frame is 1) right after it is drawn: the
/// app's `--screenshot FILE --at FRAME`. A frame already drawn is saved after the next one.
void RequestScreenshot(const std::string& path, long long frame);

} // namespace eng
