/*
 * Sends pulses to a game controller's rumble motors and falls back to a log line when that fails.
 * The SDL subsystem starts on Init or on the first pulse, and each positive pulse rechecks the
 * controller, so one plugged in or swapped later is picked up. Only the instance id is kept
 * between calls; the handle is looked up from it when needed.
 */
#include "engine/platform/DesktopHaptics.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

namespace eng {

DesktopHaptics::~DesktopHaptics() {
    if (SDL_GameController* pad =
            controllerId >= 0 ? SDL_GameControllerFromInstanceID(controllerId) : nullptr)
        SDL_GameControllerClose(pad);
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopHaptics::Init() {
    if (initTried)
        return;
    // Set before the attempt, so a failed start is not retried and the warning appears once per
    // object.
    initTried = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Haptics: no game-controller support (") + SDL_GetError() +
                     "); pulses will be log lines");
        return;
    }
    subsystemStarted = true;
}

bool DesktopHaptics::EnsureController() {
    if (!initTried)
        Init();
    if (!subsystemStarted)
        return false;
    if (controllerId >= 0) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(controllerId);
        if (pad && SDL_GameControllerGetAttached(pad))
            return true;
        // An unplugged controller still holds an open handle, which must be closed before its id
        // is forgotten.
        if (pad)
            SDL_GameControllerClose(pad);
        controllerId = -1;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i))
            continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            return true;
        }
    }
    return false;
}

void DesktopHaptics::Pulse(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // A request for 8000 ms becomes 5000.
    milliseconds = std::min(milliseconds, kMaxPulseMs);
    if (EnsureController()) {
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(controllerId);
        if (pad && SDL_GameControllerRumble(pad, 0xC000, 0xC000, static_cast<Uint32>(milliseconds)) == 0)
            return;
    }
    Log::Info("Haptics: pulse " + std::to_string(milliseconds) + " ms (no game controller to rumble)");
}

} // namespace eng
