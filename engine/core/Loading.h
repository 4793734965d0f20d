#pragma once

namespace eng {

/// Marks a stretch of content loading (an asset read, a prefab or scene compiled and checked). A load runs
/// no frames, so it never sees a quit request and can run long: a termination signal that arrives while a
/// scope is open ends the process at once (AppLifecycle's handler asks LoadingInProgress). Scopes nest.
class LoadingScope {
public:
    LoadingScope();
    ~LoadingScope();
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

/// Whether a LoadingScope is open. Safe to call from a signal handler.
bool LoadingInProgress();

} // namespace eng
