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
#include <ctime>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Names tried before giving up when something is already at each random temporary name.
constexpr int kTempNameAttempts = 16;

std::string Why(const std::string& what, const fs::path& where) {
    return what + " " + where.string() + ": " + std::strerror(errno);
}

thread_local FlushTimes* measuredFlushes = nullptr;

double Seconds(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// fsync, timed when the thread's flushes are measured.
int Flush(int fd) {
    FlushTimes* times = measuredFlushes;
    if (!times)
        return ::fsync(fd);
    const double wall = Seconds(CLOCK_MONOTONIC);
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const int result = ::fsync(fd);
    times->cpuSeconds += Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
    times->wallSeconds += Seconds(CLOCK_MONOTONIC) - wall;
    ++times->calls;
    return result;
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

bool WriteAllAt(int fd, std::string_view bytes) {
    off_t at = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return true;
}

/// Makes the rename itself durable; a folder that cannot be synced (some file systems) is not an error.
/// True when the folder was flushed.
bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = Flush(fd) == 0;
    ::close(fd);
    return synced;
}

/// 16 hex digits nobody can guess ahead; the clock and a counter stand in when the kernel has no entropy.
std::string RandomSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        value = now * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter++;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

/// Writes `bytes` to a new file at `temp` and flushes it; on failure nothing is left at `temp`.
bool WriteNew(const fs::path& temp, std::string_view bytes, std::string& error, bool& nameTaken) {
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
    if (ok && Flush(fd) != 0) {
        ok = false;
        error = Why("cannot flush", temp);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Why("cannot close", temp);
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

/// Renames the flushed `temp` over `path` and flushes the folder; on failure `temp` is removed.
bool RenameIntoPlace(const fs::path& path, const fs::path& temp, std::string& error) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp.string() + " to " + path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path.parent_path());
    return true;
}

bool WriteVia(const fs::path& path, const fs::path& temp, std::string_view bytes, std::string& error,
              bool& nameTaken) {
    return WriteNew(temp, bytes, error, nameTaken) && RenameIntoPlace(path, temp, error);
}

bool IsFilePath(const fs::path& path, std::string& error) {
    if (path.empty() || !path.has_filename()) {
        error = "cannot write \"" + path.string() + "\": not a file path";
        return false;
    }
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
    if (!IsFilePath(path, error))
        return false;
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

void MeasureFlushes(FlushTimes* times) {
    measuredFlushes = times;
}

AtomicFileWriter::AtomicFileWriter(fs::path file)
    : path(std::move(file)), name(path.filename().string()), folderPath(path.parent_path()) {}

AtomicFileWriter::~AtomicFileWriter() {
    Close(spareFile);
    Close(current);
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : path(std::move(other.path)), name(std::move(other.name)), folderPath(std::move(other.folderPath)),
      spare(std::move(other.spare)), spareFile(other.spareFile), spareFlushed(other.spareFlushed),
      current(other.current) {
    other.spare.clear();
    other.spareFile = {};
    other.current = {};
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        Close(spareFile);
        Close(current);
        path = std::move(other.path);
        name = std::move(other.name);
        folderPath = std::move(other.folderPath);
        spare = std::move(other.spare);
        spareFile = other.spareFile;
        spareFlushed = other.spareFlushed;
        current = other.current;
        other.spare.clear();
        other.spareFile = {};
        other.current = {};
    }
    return *this;
}

void AtomicFileWriter::Close(Kept& kept) {
    if (kept.fd >= 0)
        ::close(kept.fd);
    kept = {};
}

void AtomicFileWriter::DropSpare(int dir) {
    if (!spare.empty())
        ::unlinkat(dir, spare.c_str(), 0);
    spare.clear();
    Close(spareFile);
    spareFlushed = false;
}

bool AtomicFileWriter::Write(std::string_view bytes, std::string& error) {
    if (!IsFilePath(path, error))
        return false;
    // Everything below goes through the folder's descriptor: the folder flushed is the one the swap
    // happened in, and each call looks up one name only.
    const int dir =
        ::open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = Why("cannot open the folder", folderPath);
        return false;
    }
    const bool ok = Write(dir, bytes, error);
    ::close(dir);
    return ok;
}

void AtomicFileWriter::FolderFlushed() {
    if (!spare.empty())
        spareFlushed = true;
}

bool AtomicFileWriter::Write(int dir, std::string_view bytes, std::string& error, bool flushFolder) {
    if (!IsFilePath(path, error))
        return false;
    std::string temp;
    Kept file;
    off_t oldSize = 0;
    if (!spare.empty() && !spareFlushed) {
        // Its swap may not be on the disk: after a power cut the spare could still be the file.
        DropSpare(dir);
    }
    if (!spare.empty()) {
        temp = std::move(spare);
        spare.clear();
        spareFlushed = false;
        // The name must still be the file this writer left there: nothing else is ever written. No link is
        // followed; O_NONBLOCK keeps a pipe planted under the name from stalling the game.
        const auto isSpare = [&](const struct stat& info) {
            return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_dev == spareFile.device &&
                   info.st_ino == spareFile.inode;
        };
        struct stat info {};
        if (spareFile.fd >= 0) {
            if (::fstatat(dir, temp.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && isSpare(info)) {
                file = spareFile;
                spareFile = {};
                oldSize = info.st_size;
            }
        } else {
            file.fd = ::openat(dir, temp.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file.fd >= 0 && ::fstat(file.fd, &info) == 0 && isSpare(info)) {
                file.device = info.st_dev;
                file.inode = info.st_ino;
                oldSize = info.st_size;
            } else if (file.fd >= 0) {
                ::close(file.fd);
                file.fd = -1;
            }
        }
        Close(spareFile);
    }
    for (int attempt = 0; file.fd < 0; ++attempt) {
        if (attempt == kTempNameAttempts)
            return false;
        temp = AtomicWriteTempPrefix(path) + RandomSuffix();
        oldSize = 0;
        // O_EXCL with O_CREAT already refuses a symbolic link at `temp`; O_NOFOLLOW says so outright.
        file.fd = ::openat(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd < 0) {
            error = Why("cannot create", folderPath / temp);
            if (errno != EEXIST)
                return false;
            continue;
        }
        struct stat info {};
        if (::fstat(file.fd, &info) != 0) {
            error = Why("cannot look at", folderPath / temp);
            ::close(file.fd);
            ::unlinkat(dir, temp.c_str(), 0);
            return false;
        }
        file.device = info.st_dev;
        file.inode = info.st_ino;
    }

    bool ok = WriteAllAt(file.fd, bytes);
    if (ok && static_cast<std::uintmax_t>(oldSize) > bytes.size())
        ok = ::ftruncate(file.fd, static_cast<off_t>(bytes.size())) == 0;
    if (!ok)
        error = Why("cannot write", folderPath / temp);
    if (ok && Flush(file.fd) != 0) {
        ok = false;
        error = Why("cannot flush", folderPath / temp);
    }
    if (!ok) {
        ::close(file.fd);
        ::unlinkat(dir, temp.c_str(), 0);
        return false;
    }

    // Only a file is swapped out: anything else at the path (a folder) makes the rename below fail as
    // AtomicWriteFile's does.
    struct stat target {};
    if (::fstatat(dir, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(target.st_mode) &&
        ::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_EXCHANGE) == 0) {
        // The new bytes are in place and the old file is under the temporary name. It is written over next
        // time only once the swap is known to be on the disk, so that a power cut can never bring back, as
        // the file, a spare half rewritten.
        if (target.st_nlink == 1) {
            spare = temp;
            if (current.fd >= 0 && current.device == target.st_dev && current.inode == target.st_ino) {
                spareFile = current; // the file before is the one this writer wrote last time: kept open
                current = {};
            } else {
                spareFile.device = target.st_dev;
                spareFile.inode = target.st_ino;
            }
        } else {
            ::unlinkat(dir, temp.c_str(), 0);
        }
        Close(current);
        current = file;
        if (flushFolder && FlushFolder(dir))
            FolderFlushed();
        return true;
    }
    // Nothing at the path yet, or a file system that cannot swap.
    if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
        error = "cannot rename " + (folderPath / temp).string() + " to " + path.string() + ": " +
                std::strerror(errno);
        ::close(file.fd);
        ::unlinkat(dir, temp.c_str(), 0);
        return false;
    }
    Close(current);
    current = file;
    if (flushFolder)
        FlushFolder(dir);
    return true;
}

bool AtomicFileWriter::Holds(std::string_view expected, std::string& buffer, std::string& error) const {
    if (current.fd < 0) {
        error = "nothing was written to " + path.string();
        return false;
    }
    // One byte more than expected is asked for, so a file of the right length ends with a short read
    // (its end) and a longer one shows at once.
    buffer.resize(expected.size() + 1);
    std::size_t got = 0;
    while (got < expected.size()) {
        const ssize_t n = ::pread(current.fd, buffer.data() + got, buffer.size() - got,
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = Why("cannot read back", path);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got != expected.size() || std::string_view(buffer.data(), got) != expected) {
        error = "the file does not hold the bytes just written";
        return false;
    }
    return true;
}

bool FlushFolder(int folder) {
    return Flush(folder) == 0;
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
