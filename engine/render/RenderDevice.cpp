/*
 * Builds the surface, renderer and window that frames are drawn with, in one of three set-ups: a
 * surface in memory, a window fed from such a surface, or a window whose renderer draws into an
 * off-screen texture. A factory fills a device step by step and lists it as live once everything
 * has worked. Each frame then runs BeginFrame, drawing, Present; the fit done in BeginFrame sets
 * the letterbox that Present and WindowToScreen rely on. Drawing that waits in the quad cache is
 * flushed before the screen is shown or read back.
 */
#include "engine/render/RenderDevice.h"

#include "engine/core/Log.h"
#include "engine/render/DisplayProbe.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/QuadCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

/// Live devices, newest last; the newest is the current one.
std::vector<RenderDevice*>& Live() {
    // Never destroyed: textures held by other statics ask for the current device while the program exits.
    static auto* live = new std::vector<RenderDevice*>();
    return *live;
}
// Shared by new devices and by software screens remade at a new size, so no two renderers carry
// the same serial. Counting starts at 1, which leaves 0 unused.
std::uint64_t nextSerial = 1;
int fallbackWidth = 540;
int fallbackHeight = 960;

// The static is set on the first call and keeps its result, so a failed start is not tried again
// later.
bool EnsureImageLibrary() {
    static bool ready = (ImageLibrary::Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    return ready;
}

} // namespace

// When the newest device is destroyed, the one made before it becomes current again.
RenderDevice* RenderDevice::Current() {
    return Live().empty() ? nullptr : Live().back();
}

RenderDevice::RenderDevice() : deviceSerial(nextSerial++) {}

// Also runs for a half-built device when a factory returns early, so each part is checked before
// it is freed.
RenderDevice::~RenderDevice() {
    // Baked copies first, while their device copies can still be freed.
    quads.reset();
    // Texture copies made on this device die with its renderer; textures notice by the serial.
    if (offscreen)
        SDL_DestroyTexture(offscreen);
    // The renderer goes before the surface or window it draws into.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
    if (sdlWindow)
        SDL_DestroyWindow(sdlWindow);
    if (videoInitialised)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Comes last, so a listed device can still be found through Current() while its baked copies
    // are freed. For a device that never got listed this removes nothing.
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::unique_ptr<RenderDevice> RenderDevice::CreateHeadless(int width, int height, std::string& error) {
    // At the upper limit the surface takes 8192 x 8192 x 4 bytes, which is 256 MiB.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        error = "a headless screen must be 1..8192 pixels on each side, not " + std::to_string(width) + "x" +
                std::to_string(height);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. Holding the device here lets the
    // early returns below free whatever was made so far.
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    device->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!device->surface) {
        error = std::string("cannot make the screen surface: ") + SDL_GetError();
        return nullptr;
    }
    // The renderer writes straight into the surface's pixels, so the surface has to outlive it.
    device->renderer = SDL_CreateSoftwareRenderer(device->surface);
    if (!device->renderer) {
        error = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    device->name = "software";
    device->screenW = width;
    device->screenH = height;
    device->aspect = static_cast<float>(width) / static_cast<float>(height);
    device->letterbox = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    device->quads = std::make_unique<QuadCache>();
    SDL_SetRenderDrawBlendMode(device->renderer, SDL_BLENDMODE_BLEND);
    // The list holds plain pointers and owns nothing; the destructor takes the entry out again.
    Live().push_back(device.get());
    return device;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateWindowed(const WindowOptions& options, std::string& error) {
    if (options.width < 1 || options.height < 1) {
        error = "the window needs a positive size";
        return nullptr;
    }
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Set as soon as the start succeeds, so that the destructor balances it with one quit even if
    // a later step fails.
    device->videoInitialised = true;
    // The frame loop paces frames itself; waiting for the display as well would halve the rate at times.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // With high DPI allowed, the drawable area can have more pixels than the window has
    // coordinates; FitToWindow and WindowToScreen ask SDL for the pixel size for this reason.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    device->sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!device->sdlWindow) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    // A renderer SDL is told to use (SDL_RENDER_DRIVER) is tried as asked; otherwise a display where GL
    // could only be a software rasteriser draws in software from the start.
    bool accelerate = options.preferAccelerated;
    // The display is probed last, and through the window, which must therefore exist by now.
    if (accelerate && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !WindowHasGpu(device->sdlWindow)) {
        accelerate = false;
        Log::Info("RenderDevice: the display has no direct rendering (GL would be software): drawing in "
                  "software");
    }
    // Target textures are asked for because the game screen itself is one on this route.
    if (accelerate)
        device->renderer =
            SDL_CreateRenderer(device->sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!device->renderer) {
        if (accelerate)
            Log::Warning(std::string("RenderDevice: no accelerated renderer (") + SDL_GetError() +
                         "), drawing in software");
        // Drawn as headless, into a surface of the screen's size (so our own drawing reaches its pixels),
        // and copied into the window's pixels, which go to the display as they are: SDL would otherwise
        // stream them through a GL texture of its own (and start GL for it).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The renderer is still null here. FitToWindow sees this flag and makes the surface and
        // its renderer together.
        device->softwareWindow = true;
        device->name = "software";
    } else {
        SDL_RendererInfo info;
        // If SDL gives no information, the name stays empty and the device counts as not
        // accelerated, so it gets a quad cache below.
        if (SDL_GetRendererInfo(device->renderer, &info) == 0) {
            device->name = info.name ? info.name : "";
            device->isAccelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        }
        SDL_SetRenderDrawBlendMode(device->renderer, SDL_BLENDMODE_BLEND);
    }
    // Must be set before the first fit, which divides by it. The default 540 x 960 gives 0.5625.
    device->aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
    if (!device->isAccelerated)
        device->quads = std::make_unique<QuadCache>();
    device->FitToWindow();
    // FitToWindow returns nothing, so success is judged by what it should have left behind: a
    // renderer for a software window, the off-screen texture otherwise.
    if (device->softwareWindow ? !device->renderer : !device->offscreen) {
        error = std::string(device->softwareWindow ? "cannot make the window's software screen: "
                                                   : "cannot make the screen's render target: ") +
                SDL_GetError();
        return nullptr;
    }
    Live().push_back(device.get());
    return device;
}

// Recomputes the letterbox on each call, but remakes the screen's surface or texture only when its
// size has changed.
void RenderDevice::FitToWindow() {
    if (!sdlWindow)
        return;
    // The window's drawable size: the renderer's output size would be the off-screen target's while it is
    // bound.
    int outW = 0, outH = 0;
    SDL_GetWindowSizeInPixels(sdlWindow, &outW, &outH);
    if (outW < 1 || outH < 1) {
        // A minimised window reports nothing useful: keep drawing at the last size.
        if (offscreen || surface)
            return;
        // Before the first screen exists there is no last size to keep, so each side is raised to
        // at least 1; this also keeps the division below away from zero.
        outW = std::max(outW, 1);
        outH = std::max(outH, 1);
    }
    int w = outW, h = outH;
    // With aspect 0.5625, a 1000 x 960 window is too wide: w becomes 540 and the bars are 230
    // pixels on each side. A 540 x 1200 window is too tall: h becomes 960, with bars of 120 above
    // and below.
    if (static_cast<float>(outW) / static_cast<float>(outH) > aspect)
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(outH) * aspect)));
    else
        h = std::max(1, static_cast<int>(std::lround(static_cast<float>(outW) / aspect)));
    letterbox = Rect(static_cast<float>((outW - w) / 2), static_cast<float>((outH - h) / 2),
                     static_cast<float>(w), static_cast<float>(h));
    if (softwareWindow) {
        // An unchanged size keeps the renderer and its serial, so textures need not be copied to
        // it again.
        if (surface && w == screenW && h == screenH)
            return;
        // The new pair is made before the old one is freed, so a failure leaves a working screen
        // in place.
        SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* drawer = made ? SDL_CreateSoftwareRenderer(made) : nullptr;
        if (!drawer) {
            // Keeps drawing at the last size (nothing at all before the first).
            if (made)
                SDL_FreeSurface(made);
            return;
        }
        // Textures copied to the old renderer die with it; a new serial makes them copy themselves again.
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
        surface = made;
        renderer = drawer;
        deviceSerial = nextSerial++;
        // Without blending, the copy into the window takes the pixels as they are, whatever alpha
        // they hold.
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        screenW = w;
        screenH = h;
        return;
    }
    if (offscreen && w == screenW && h == screenH)
        return;
    if (offscreen)
        SDL_DestroyTexture(offscreen);
    // The renderer survives a resize on this route, so the serial stays. If the texture cannot be
    // made, the pointer is null and the next fit tries again.
    offscreen = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (offscreen)
        SDL_SetTextureScaleMode(offscreen, SDL_ScaleModeNearest);
    screenW = w;
    screenH = h;
}

void RenderDevice::BeginFrame() {
    if (quads)
        quads->BeginFrame();
    // Fits before binding, because a resize can replace both the renderer and the target to bind.
    FitToWindow();
    BindScreen();
}

void RenderDevice::BindScreen() {
    // A null target means the renderer's own output, which is the surface for a software screen.
    SDL_SetRenderTarget(renderer, offscreen);
}

void RenderDevice::FlushOwnDrawing() {
    if (quads)
        quads->Flush();
}

void RenderDevice::Present() {
    FlushOwnDrawing();
    if (!sdlWindow) {
        // Software drawing is queued; run it so the surface holds the frame.
        SDL_RenderFlush(renderer);
        return;
    }
    if (softwareWindow) {
        SDL_RenderFlush(renderer);
        // Asked for anew each frame, since a resize of the window invalidates the surface SDL
        // handed out before.
        SDL_Surface* shown = SDL_GetWindowSurface(sdlWindow);
        if (!shown || !surface)
            return;
        SDL_Rect dst{static_cast<int>(letterbox.x), static_cast<int>(letterbox.y), screenW, screenH};
        // The black fill is skipped when the screen covers the whole window, as the copy then
        // overwrites every pixel.
        if (dst.x > 0 || dst.y > 0 || dst.w < shown->w || dst.h < shown->h)
            SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
        SDL_BlitSurface(surface, nullptr, shown, &dst);
        SDL_UpdateWindowSurface(sdlWindow);
        return;
    }
    // Leaves the window as the target; the next BeginFrame binds the screen again.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (offscreen) {
        SDL_Rect dst{static_cast<int>(letterbox.x), static_cast<int>(letterbox.y),
                     static_cast<int>(letterbox.w), static_cast<int>(letterbox.h)};
        // Alpha left in the texture must not mix the picture with the black just cleared.
        SDL_SetTextureBlendMode(offscreen, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer, offscreen, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

bool RenderDevice::ScreenPixels(Pixels& out) {
    if (!surface || !renderer || SDL_GetRenderTarget(renderer) != nullptr)
        return false;
    // Callers write 32-bit ARGB words directly and do no locking, so another format or a surface
    // that needs a lock is refused.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface))
        return false;
    // Drawing of our own knows nothing of viewports or scales; the game sets neither.
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (view.x != 0 || view.y != 0 || view.w != surface->w || view.h != surface->h || scaleX != 1.0f ||
        scaleY != 1.0f)
        return false;
    SDL_RenderFlush(renderer);
    out.data = static_cast<std::uint32_t*>(surface->pixels);
    // The pitch is in bytes and may include padding, so the stride can be larger than the width.
    out.stride = surface->pitch / 4;
    out.width = surface->w;
    out.height = surface->h;
    out.clipX0 = 0;
    out.clipY0 = 0;
    out.clipX1 = surface->w;
    out.clipY1 = surface->h;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        // On a surface 540 wide, a clip with x = -10 and w = 100 gives 0..90. The right edge is
        // clamped no lower than the left, so a clip at x = 600 gives the empty range 540..540, not
        // a reversed one.
        out.clipX0 = std::clamp(clip.x, 0, surface->w);
        out.clipY0 = std::clamp(clip.y, 0, surface->h);
        out.clipX1 = std::clamp(clip.x + clip.w, out.clipX0, surface->w);
        out.clipY1 = std::clamp(clip.y + clip.h, out.clipY0, surface->h);
    }
    return true;
}

bool RenderDevice::ReadScreen(std::vector<std::uint32_t>& out, int& outWidth, int& outHeight) {
    outWidth = screenW;
    outHeight = screenH;
    // Sized before the checks, so after a failure the caller still has a buffer that matches the
    // reported size.
    out.assign(static_cast<size_t>(screenW) * static_cast<size_t>(screenH), 0u);
    if (!renderer || screenW < 1 || screenH < 1)
        return false;
    FlushOwnDrawing();
    // A render texture may be bound at this point; it is put back after the read, whether or not
    // that worked.
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, offscreen);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), screenW * 4) == 0;
    SDL_SetRenderTarget(renderer, before);
    return ok;
}

bool RenderDevice::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadScreen(pixels, w, h)) {
        error = std::string("cannot read the screen back: ") + SDL_GetError();
        return false;
    }
    if (!EnsureImageLibrary()) {
        error = std::string("PNG support is missing: ") + IMG_GetError();
        return false;
    }
    // The surface borrows the vector's memory without copying it, so the pixels must stay alive
    // until it is freed. Freeing it leaves them alone.
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        error = std::string("cannot wrap the pixels: ") + SDL_GetError();
        return false;
    }
    // The result is kept so that the surface is freed on success and failure alike.
    int result = ImageLibrary::SavePNG(shot, path.c_str());
    SDL_FreeSurface(shot);
    if (result != 0) {
        error = std::string("cannot write the PNG: ") + IMG_GetError();
        return false;
    }
    return true;
}

Vec2 RenderDevice::WindowToScreen(Vec2 windowPoint) const {
    // With no window there is neither scaling nor letterbox, so only y is flipped: on a screen 960
    // high, y = 0 becomes 960.
    if (!sdlWindow)
        return {windowPoint.x, static_cast<float>(screenH) - windowPoint.y};
    int winW = 1, winH = 1, outW = 1, outH = 1;
    SDL_GetWindowSize(sdlWindow, &winW, &winH);
    SDL_GetWindowSizeInPixels(sdlWindow, &outW, &outH);
    // High-DPI windows have more output pixels than window coordinates.
    float sx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
    float sy = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1.0f;
    // Scales to output pixels first, then takes off the bars. In a 540 x 960 window with 1080 x
    // 1920 pixels and no bars, (270, 240) becomes (540, 480) from the top, and (540, 1440) once y
    // is flipped.
    float px = windowPoint.x * sx - letterbox.x;
    float py = windowPoint.y * sy - letterbox.y;
    return {px, letterbox.h - py};
}

int Screen::width() {
    return RenderDevice::Current() ? RenderDevice::Current()->width() : fallbackWidth;
}
int Screen::height() {
    return RenderDevice::Current() ? RenderDevice::Current()->height() : fallbackHeight;
}
// Each side is checked by itself: a zero or negative value keeps the earlier one.
void Screen::SetFallbackSize(int width, int height) {
    if (width > 0)
        fallbackWidth = width;
    if (height > 0)
        fallbackHeight = height;
}

} // namespace eng
