#include "engine/storage/AtomicWriteFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up when something is already at each random temporary name.
constexpr int kTempNameAttempts = 16;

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

/// 16 hex digits nobody can guess ahead; the clock and a counter stand in when the kernel has no entropy.
std::string RandomSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        value = now * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter++;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool WriteVia(const fs::path& path, const fs::path& temp, std::string_view bytes, std::string& error,
              bool& nameTaken) {
    // O_EXCL with O_CREAT already refuses a symbolic link at `temp`; O_NOFOLLOW says so outright.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        nameTaken = errno == EEXIST;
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
    SyncFolder(path.parent_path());
    return true;
}

} // namespace

std::string AtomicWriteTempPrefix(const fs::path& path) {
    return path.filename().string() + ".tmp-";
}

void RemoveAtomicWriteLeftovers(const fs::path& path) {
    const std::string prefix = AtomicWriteTempPrefix(path);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->path().filename().string().rfind(prefix, 0) == 0 && !it->is_directory(entryError))
            fs::remove(it->path(), entryError);
    }
}

namespace atomic_write_detail {

bool WriteThrough(const fs::path& path, const fs::path& temp, std::string_view bytes, std::string& error) {
    bool nameTaken = false;
    return WriteVia(path, temp, bytes, error, nameTaken);
}

} // namespace atomic_write_detail

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string& error) {
    if (path.empty() || !path.has_filename()) {
        error = "cannot write \"" + path.string() + "\": not a file path";
        return false;
    }
    const fs::path folder = path.parent_path();
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const fs::path temp = folder / (AtomicWriteTempPrefix(path) + RandomSuffix());
        bool nameTaken = false;
        if (WriteVia(path, temp, bytes, error, nameTaken))
            return true;
        // Only a name already taken is worth another try; anything else fails the same way again.
        if (!nameTaken)
            return false;
    }
    return false;
}

bool RenameToFreeName(const fs::path& from, const std::string& base, fs::path& chosen, std::string& error) {
    for (int n = 1; n <= 1000; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            chosen = target;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS) {
            error = "cannot rename " + from.string() + " to " + target + ": " + std::strerror(errno);
            return false;
        }
        // A file system without no-replace renames: look first (nothing else writes in the data folder).
        struct stat info {};
        if (::lstat(target.c_str(), &info) == 0)
            continue;
        if (::rename(from.c_str(), target.c_str()) == 0) {
            chosen = target;
            return true;
        }
        error = "cannot rename " + from.string() + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    error = "cannot rename " + from.string() + ": every name from " + base + " to " + base + "-1000 is taken";
    return false;
}

} // namespace eng
