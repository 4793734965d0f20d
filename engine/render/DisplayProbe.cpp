/*
 * Decides whether a window's GL would run on a GPU by asking its X display for direct rendering
 * extensions. WindowHasGpu gathers the SDL and X11 facts and leaves the verdict to
 * VideoDriverHasGpu; where the display cannot be asked, it assumes a GPU.
 */
#include "engine/render/DisplayProbe.h"

#include "engine/core/SharedLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string>

namespace eng {

bool VideoDriverHasGpu(const char* videoDriver, const std::function<bool(const char*)>& hasExtension) {
    if (!videoDriver || std::strcmp(videoDriver, "x11") != 0)
        return true;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
        if (hasExtension(extension))
            return true;
    return false;
}

bool WindowHasGpu(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window && driver && std::strcmp(driver, "x11") == 0) {
        SDL_SysWMinfo info;
        // SDL reads the version to know which layout of the struct the caller was built with, so
        // it must be set before the query.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
            return true;
        // SDL has libX11 loaded already; looking the function up costs nothing and keeps us unlinked.
        using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
        static SharedLibrary x11("libX11.so.6");
        std::string error;
        auto query = reinterpret_cast<QueryExtension>(x11.Find("XQueryExtension", error));
        if (!query)
            return true;
        Display* display = info.info.x11.display;
        return VideoDriverHasGpu(driver, [&](const char* name) {
            int opcode = 0, event = 0, firstError = 0;
            return query(display, name, &opcode, &event, &firstError) != 0;
        });
    }
#endif
    (void)window;
    // With no extensions on offer, an x11 driver without a window gives false, while another
    // driver or a null one still gives true.
    return VideoDriverHasGpu(driver, [](const char*) { return false; });
}

} // namespace eng
