/*
 * Forwards three calls to SDL_image through function pointers that Loaded finds on first use and
 * keeps for the rest of the run.
 */
#include "engine/render/ImageLibrary.h"

#include "engine/core/SharedLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <string>

namespace eng::ImageLibrary {

namespace {

struct Functions {
    decltype(&::IMG_Init) init = nullptr;
    decltype(&::IMG_Load) load = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;
    std::string error;
};

/// Null with SDL's error set when SDL_image cannot be loaded.
const Functions* Loaded() {
    // The static runs the lookup once, so a failure is remembered too and not tried again.
    static const Functions functions = [] {
        Functions f;
        SharedLibrary library("libSDL2_image-2.0.so.0");
        f.init = reinterpret_cast<decltype(&::IMG_Init)>(library.Find("IMG_Init", f.error));
        // A lookup is made only if the ones before it succeeded, so the error names the first
        // failure.
        if (f.error.empty())
            f.load = reinterpret_cast<decltype(&::IMG_Load)>(library.Find("IMG_Load", f.error));
        if (f.error.empty())
            f.savePng = reinterpret_cast<decltype(&::IMG_SavePNG)>(library.Find("IMG_SavePNG", f.error));
        return f;
    }();
    if (!functions.error.empty()) {
        // Set again on each failing call, because other SDL calls may have replaced the message
        // since. The "%s" keeps percent signs in it from being read as formats.
        SDL_SetError("%s", functions.error.c_str());
        return nullptr;
    }
    return &functions;
}

} // namespace

int Init(int flags) {
    const Functions* f = Loaded();
    return f ? f->init(flags) : 0;
}

SDL_Surface* Load(const char* file) {
    const Functions* f = Loaded();
    return f ? f->load(file) : nullptr;
}

int SavePNG(SDL_Surface* surface, const char* file) {
    const Functions* f = Loaded();
    return f ? f->savePng(surface, file) : -1;
}

} // namespace eng::ImageLibrary
