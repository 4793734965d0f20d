#include "engine/storage/AtomicWriteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string Why(const std::string& what, const fs::path& where) {
    return what + " " + where.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// Makes the rename itself durable; a folder that cannot be synced (some file systems) is not an error.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string AtomicWriteTempPrefix(const fs::path& path) {
    return path.filename().string() + ".tmp-";
}

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string& error) {
    if (path.empty() || !path.has_filename()) {
        error = "cannot write \"" + path.string() + "\": not a file path";
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const fs::path folder = path.parent_path();
    const fs::path temp =
        folder / (AtomicWriteTempPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter++));

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Why("cannot create", temp);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok)
        error = Why("cannot write", temp);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Why("cannot flush", temp);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Why("cannot close", temp);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot rename " + temp.string() + " to " + path.string() + ": " + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

} // namespace eng
