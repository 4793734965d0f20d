#pragma once

#include <filesystem>
#include <string>

namespace eng {

/// Keeps a second game process off a data folder: two processes saving into one folder would fail half
/// their saves and the last writer would win. The lock is an exclusive flock on "<folder>/balloon-guard.lock"
/// (the file holds the owner's process id, for the message); the kernel drops it when the process ends,
/// however it ends, so a crash never leaves the folder locked.
class DataFolderLock {
public:
    /// The lock file's name inside the data folder.
    static constexpr const char* kFileName = "balloon-guard.lock";

    DataFolderLock() = default;
    ~DataFolderLock() { Release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Takes the lock on `folder` (which must exist). False, with `error` set, only when another process
    /// holds it ("the game is already running with the data folder ..."). A lock file that cannot be made
    /// (a read-only folder: no save will be kept anyway) is logged as a warning, and the game runs unlocked.
    bool Acquire(const std::filesystem::path& folder, std::string& error);
    void Release();
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace eng
