/*
 * Hands the address to SDL unchanged and reports success as a bool, logging SDL's error text on
 * failure.
 */
#include "engine/platform/DesktopUrlOpener.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

namespace eng {

bool DesktopUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Url: the system could not open '" + url + "' (" + SDL_GetError() + ")");
        return false;
    }
    return true;
}

} // namespace eng
