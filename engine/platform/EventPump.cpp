/*
 * Passes each queued SDL event to input and then to the lifecycle, provided SDL's video subsystem
 * is running.
 */
#include "engine/platform/EventPump.h"

#include "engine/input/Input.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

namespace eng {

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Input::FeedEvent(event);
        Platform::lifecycle().FeedEvent(event);
    }
}

} // namespace eng
