/*
 * Turns termination signals and SDL events into pause and quit calls on the current engine, and
 * records each transition it delivers. Signals take two steps: the handler stores the signal
 * number, and a later Poll passes its name to NotifyQuit, since logging and quit hooks cannot run
 * inside a signal handler. SDL events go straight from FeedEvent to the same two Notify methods.
 * Once a quit has been delivered, that object ignores later pause and quit notices.
 */
#include "engine/platform/AppLifecycle.h"

#include "engine/core/Engine.h"
#include "engine/core/Loading.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <csignal>

#include <signal.h>

namespace eng {

namespace {

// Written by the signal handler, read by the main thread. The handler does nothing else that is not safe
// inside a signal handler.
volatile std::sig_atomic_t pendingSignal = 0;
// Poll clears pendingSignal but not this flag, so a second signal ends the process even after the
// first was polled. RemoveSignalHandlers resets it.
volatile std::sig_atomic_t signalSeen = 0;

struct sigaction previousInt;
struct sigaction previousTerm;
bool installed = false;

extern "C" void OnTerminationSignal(int sig) {
    if (signalSeen || LoadingInProgress()) {
        // Asked twice, or during a load that looks at no request until it is done: end the default way.
        std::signal(sig, SIG_DFL);
        // The signal being handled stays blocked until the handler returns, so this raise is left
        // pending and then meets the default action.
        std::raise(sig);
        return;
    }
    signalSeen = 1;
    pendingSignal = sig;
}

const char* SignalName(int sig) {
    return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "signal";
}

} // namespace

void AppLifecycle::InstallSignalHandlers() {
    if (installed)
        return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    installed = true;
}

void AppLifecycle::RemoveSignalHandlers() {
    if (installed) {
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
        installed = false;
    }
    pendingSignal = 0;
    signalSeen = 0;
}

int AppLifecycle::PendingSignal() {
    return pendingSignal;
}

void AppLifecycle::Poll() {
    int sig = pendingSignal;
    if (sig == 0)
        return;
    pendingSignal = 0;
    NotifyQuit(SignalName(sig));
}

void AppLifecycle::NotifyPause(bool paused) {
    if (quitting)
        return;
    Engine* engine = Engine::Current();
    // A state the engine already reports is dropped, so it adds nothing to the history.
    if (!engine || engine->Paused() == paused)
        return;
    events.emplace_back(paused ? "pause" : "resume");
    Log::Info(paused ? "App: paused" : "App: resumed");
    engine->Pause(paused);
}

void AppLifecycle::NotifyQuit(const std::string& reason) {
    Engine* engine = Engine::Current();
    if (quitting || !engine)
        return;
    // Set before the hooks run, so a hook that asks to quit again returns early instead of
    // recursing.
    quitting = true;
    events.push_back("quit: " + reason);
    Log::Info("App: quitting (" + reason + ")");
    // The quit hooks run now, while everything is still alive; the loop ends after this frame.
    engine->Quit();
    engine->RequestQuit();
}

void AppLifecycle::FeedEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        NotifyQuit("quit event");
        break;
    case SDL_APP_TERMINATING:
        NotifyQuit("system ends the app");
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        NotifyPause(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        NotifyPause(false);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            NotifyPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            NotifyPause(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            NotifyQuit("window closed");
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL) && !event.key.repeat)
            NotifyQuit("Ctrl+Q");
        break;
    default:
        break;
    }
}

} // namespace eng
