#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

class QuadCache;

/// Where frames are drawn: an SDL window, or an RGBA surface in memory (headless). Both draw through an
/// SDL_Renderer, so the same drawing code serves the window, tests and command-line screenshots.
///
/// The game screen has a fixed aspect (portrait 9:16 by default). A window of another shape shows it
/// letterboxed: the screen is drawn into an off-screen target the size of the largest rectangle of that
/// aspect that fits the window, then copied into the window between black bars. A window without a GPU
/// renderer draws, as headless, into a surface in memory (its off-screen target) and copies that into the
/// window's pixels. Because every frame ends in a texture or a surface, a screenshot can be read back at
/// any time.
class RenderDevice {
public:
    struct WindowOptions {
        std::string title = "Balloon Guard";
        /// The window's first size in window coordinates; also fixes the game screen's aspect.
        int width = 540;
        int height = 960;
        bool resizable = true;
        /// Try a hardware-accelerated renderer first; fall back to software.
        bool preferAccelerated = true;
    };

    /// The device frames currently go to, or null (no rendering set up).
    static RenderDevice* Current();

    /// A software renderer over a width x height RGBA surface; needs no display. Null and `error` on failure.
    static std::unique_ptr<RenderDevice> CreateHeadless(int width, int height, std::string& error);
    /// A window with its own renderer (vsync off: the frame loop paces frames). Null and `error` on failure.
    static std::unique_ptr<RenderDevice> CreateWindowed(const WindowOptions& options, std::string& error);

    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* sdl() const { return renderer; }
    SDL_Window* window() const { return sdlWindow; }
    /// Unique for the life of the process; textures remember it to know whether their device copy is valid.
    std::uint64_t serial() const { return deviceSerial; }
    bool headless() const { return sdlWindow == nullptr; }
    /// True for a hardware-accelerated renderer.
    bool accelerated() const { return isAccelerated; }
    /// SDL's name of the renderer ("software", "opengl", ...).
    const std::string& rendererName() const { return name; }

    /// The game screen in pixels (the letterboxed part of a window).
    int width() const { return screenW; }
    int height() const { return screenH; }

    /// Follows the window's size (a window only) and makes the screen the drawing target.
    void BeginFrame();
    /// Makes the screen the drawing target again (after drawing into a render texture).
    void BindScreen();
    /// The screen's render target: the off-screen texture of a GPU window, null (the surface) when headless
    /// or in a software window.
    SDL_Texture* screenTarget() const { return offscreen; }
    /// Shows the frame in the window (nothing when headless).
    void Present();

    /// The last frame drawn (0xAARRGGBB, rows from the top). False when it cannot be read.
    bool ReadScreen(std::vector<std::uint32_t>& out, int& outWidth, int& outHeight);
    /// Writes the last frame as a PNG. False with `error` on failure.
    bool SaveScreenshot(const std::string& path, std::string& error);

    /// Window coordinates (origin top-left, as SDL reports mouse and touch positions) to game-screen
    /// pixels (origin bottom-left). Points in the black bars map outside 0..width / 0..height.
    Vec2 WindowToScreen(Vec2 windowPoint) const;
    /// The game screen's rectangle inside the window's drawable area, in output pixels (top-left origin).
    Rect Letterbox() const { return letterbox; }

    /// The screen's pixels, for drawing of our own into them.
    struct Pixels {
        std::uint32_t* data = nullptr; ///< 0xAARRGGBB, rows from the top
        int stride = 0;                ///< pixels from one row to the next
        int width = 0;
        int height = 0;
        /// The renderer's clip rectangle within the screen: [clipX0, clipX1) x [clipY0, clipY1).
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    };
    /// Gives the screen's pixels while a software screen in memory (headless, or a window without a GPU
    /// renderer) is the target. The renderer's queued drawing is run first, so what is written lands over
    /// everything drawn before it. False for a GPU window and while a render texture is the target.
    bool ScreenPixels(Pixels& out);

    /// Baked copies of scaled, tinted and turned quads for software renderers; null on a GPU.
    QuadCache* quadCache() const { return quads.get(); }
    /// Runs our own drawing into the screen's pixels that still waits (QuadCache): call before drawing
    /// through SDL or reading the screen.
    void FlushOwnDrawing();

private:
    RenderDevice();
    void FitToWindow();

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Texture* offscreen = nullptr;
    std::uint64_t deviceSerial = 0;
    bool isAccelerated = false;
    bool videoInitialised = false;
    /// A window without a GPU renderer: drawn into `surface` as headless, copied into the window at Present.
    bool softwareWindow = false;
    std::string name;
    int screenW = 0;
    int screenH = 0;
    /// The game screen's aspect (width / height), fixed when the device is made.
    float aspect = 0.5625f;
    Rect letterbox;
    std::unique_ptr<QuadCache> quads;
};

/// The game screen's size in pixels: the current device's, else the size given to InitRender (540 x 960
/// until then), so cameras and layout have a size in tests that draw nothing.
class Screen {
public:
    static int width();
    static int height();
    static void SetFallbackSize(int width, int height);
};

} // namespace eng
