#pragma once

#include <functional>

struct SDL_Window;

namespace eng {

/// Whether a GL renderer for a window would be drawn by a GPU. On an X display without direct rendering
/// (no DRI2, DRI3 or NVIDIA GLX extension: a virtual frame buffer such as Xvfb, a remote display) GL can
/// only be Mesa's software rasteriser, which costs tens of milliseconds to start and draws no faster than
/// our own software path; such windows draw in software. Other video drivers are taken to have a GPU.
bool WindowHasGpu(SDL_Window* window);

/// The rule behind WindowHasGpu: `videoDriver` is SDL's name of it ("x11", "wayland", ...), and
/// `hasExtension` answers whether the X display offers the named extension.
bool VideoDriverHasGpu(const char* videoDriver, const std::function<bool(const char*)>& hasExtension);

} // namespace eng
