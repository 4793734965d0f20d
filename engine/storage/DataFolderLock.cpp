/*
 * Holds an exclusive flock through a descriptor that stays open for as long as the lock is wanted.
 * Acquire returns false just when the lock is held elsewhere; its other failures log a warning and
 * return true with fd still -1, so Held() and not the result tells whether there is a lock.
 */
#include "engine/storage/DataFolderLock.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

bool DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
    // A second open of the lock file would conflict with a lock this object already holds, so that
    // one goes first.
    Release();
    const std::filesystem::path file = folder / kFileName;
    const int handle = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (handle < 0) {
        Log::Warning("Data folder lock " + file.string() + " cannot be made: " + std::strerror(errno) +
                     "; another game on this folder will not be kept out");
        return true;
    }
    int result;
    do
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            char owner[32] = {};
            const ssize_t n = ::pread(handle, owner, sizeof owner - 1, 0);
            std::string pid = n > 0 ? std::string(owner, static_cast<std::size_t>(n)) : std::string();
            // For text of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so
            // the whole string is erased.
            pid.erase(pid.find_last_not_of(" \n") + 1);
            error = "the game is already running with the data folder " + folder.string() +
                    (pid.empty() ? std::string() : " (process " + pid + ")");
            ::close(handle);
            return false;
        }
        Log::Warning("Data folder lock " + file.string() + " cannot be taken: " + std::strerror(why) +
                     "; another game on this folder will not be kept out");
        ::close(handle);
        return true;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter id would leave digits behind: "12\n" over "98765\n" would read
    // "12\n65\n".
    if (::ftruncate(handle, 0) == 0 && ::pwrite(handle, pid.data(), pid.size(), 0) < 0) {
        // The process id is only for the message; the lock holds without it.
    }
    fd = handle;
    return true;
}

void DataFolderLock::Release() {
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

} // namespace eng
