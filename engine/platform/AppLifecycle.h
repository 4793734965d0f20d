#pragma once

#include <string>
#include <vector>

union SDL_Event;

namespace eng {

/// Turns what the system tells the application into Engine::Pause and Engine::Quit on the current engine,
/// so every component's OnApplicationPause / OnApplicationQuit runs and the game can save:
///   - window minimised -> pause, restored -> resume (and the mobile background / foreground events);
///   - window close button, the system's quit event, Ctrl+Q -> quit;
///   - SIGINT and SIGTERM -> quit. The handler only sets a flag; Poll (run at the start of each frame, and
///     callable from a loop that stopped stepping frames) acts on it. A second signal while the first is
///     still being handled ends the process the default way, so a stuck game can always be stopped; so does
///     the first signal during a content load (eng::LoadingScope), which runs no frames to see it.
/// A quit also asks the frame loop to stop (Engine::RequestQuit).
///
/// The desktop sources are FeedEvent and the signal flag; tests drive the same transitions through
/// NotifyPause and NotifyQuit and read `history`.
class AppLifecycle {
public:
    /// Takes one SDL event from the app's pump; events of no interest are ignored.
    void FeedEvent(const SDL_Event& event);
    /// The system paused (true) or resumed (false) the application.
    void NotifyPause(bool paused);
    /// The application must end; `reason` goes into the log and the history.
    void NotifyQuit(const std::string& reason);
    /// Acts on a signal that arrived since the last call.
    void Poll();

    /// Every transition delivered, in order: "pause", "resume", "quit: <reason>".
    const std::vector<std::string>& history() const { return events; }
    void ClearHistory() { events.clear(); }

    /// Installs the SIGINT / SIGTERM handlers (once; repeated calls are harmless).
    static void InstallSignalHandlers();
    /// Puts back the handlers that were there before and forgets any pending signal.
    static void RemoveSignalHandlers();
    /// The signal that arrived and has not been handled yet, or 0.
    static int PendingSignal();

private:
    std::vector<std::string> events;
    bool quitting = false;
};

} // namespace eng
