#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

/// Replaces `path` with `bytes` so that a crash or power cut at any moment leaves either the old file or
/// the new one, never a mix: the bytes go to a temporary file in the same folder ("<name>.tmp-" and 16
/// random hex digits), which is flushed to the disk and then renamed over `path`; the folder is synced so
/// the rename lasts. The temporary file is created exclusively and never through a symbolic link, so a link
/// or file planted under its name is not written through: another random name is tried instead.
/// On failure `path` is untouched, the temporary file is removed, and `error` says what failed and where.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

/// The prefix of the temporary files AtomicWriteFile makes for `path` ("<name>.tmp-"); a file with it that
/// is still there was left by a write that never finished and never holds the current data.
std::string AtomicWriteTempPrefix(const std::filesystem::path& path);

/// Removes the temporary files that writes of `path` killed before their rename left beside it (anything
/// but a folder whose name starts with AtomicWriteTempPrefix). Only for a file no other process writes.
void RemoveAtomicWriteLeftovers(const std::filesystem::path& path);

/// Renames `from` to `base`, or to "<base>-2", "<base>-3" ... when that name is taken: never over anything
/// that is already there. `chosen` is the name used. False, with `error` set, when no rename succeeded.
bool RenameToFreeName(const std::filesystem::path& from, const std::string& base,
                      std::filesystem::path& chosen, std::string& error);

/// Rewrites one file the way AtomicWriteFile does (the new bytes flushed under a temporary name, swapped into
/// place atomically, the folder flushed), without creating and deleting a file per write: the file it
/// replaces stays under the temporary name as the spare that the next write overwrites in place and swaps
/// in (renameat2 RENAME_EXCHANGE). So a crash or power cut at any moment still leaves the old file or the
/// new one, and the spare holds the content before the last write (it starts with AtomicWriteTempPrefix, so
/// RemoveAtomicWriteLeftovers clears it). A spare is only written over when it is the very file this writer
/// left (same device and inode, one link, a regular file, looked up without following a link) and the
/// folder flush after its swap succeeded; otherwise a fresh temporary file is made as AtomicWriteFile makes
/// one. Where the file system cannot swap, or nothing is at the path yet, the temporary file is renamed as
/// AtomicWriteFile does.
///
/// The writer keeps the two files it trades open between writes (the file and its spare), so a rewrite
/// opens nothing: it only looks the spare's name up to see that it still names the file kept open. It
/// writes only through those descriptors, never through a name it did not check. Main thread only; one
/// writer per file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path);
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Replaces the file with `bytes`. On failure the file is as it was and `error` says what and where.
    bool Write(std::string_view bytes, std::string& error);
    /// The same through a descriptor of the file's folder that the caller opened (O_RDONLY | O_DIRECTORY)
    /// for several files in it. With `flushFolder` false the folder is not flushed after the swap: the
    /// caller flushes it once for all the files it wrote there (FlushFolder) before it counts the writes
    /// as lasting, and then calls FolderFlushed; until then the spare is not written over.
    bool Write(int folder, std::string_view bytes, std::string& error, bool flushFolder = true);
    /// The caller's flush of the folder succeeded after the last Write(folder, bytes, error, false).
    void FolderFlushed();
    /// True when the file the last successful Write put in place holds exactly `expected`, read back
    /// through the descriptor it was written with; `buffer` is working space (kept to save allocations).
    /// False, with `error` set, when it holds anything else or cannot be read.
    bool Holds(std::string_view expected, std::string& buffer, std::string& error) const;
    const std::filesystem::path& Path() const { return path; }

private:
    /// A file this writer keeps open, and which one it is.
    struct Kept {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    void Close(Kept& kept);
    void DropSpare(int folder);

    std::filesystem::path path;
    std::string name;           // the file's name in its folder
    std::filesystem::path folderPath;
    std::string spare;          // the spare's name in the folder; empty while there is none to reuse
    Kept spareFile;             // the spare (fd -1 when it is to be opened by name; device and inode set)
    bool spareFlushed = false;  // the folder flush after the swap that made the spare succeeded
    Kept current;               // the file the last write put in place
};

/// Flushes a folder (after renames in it), timed as the writers' flushes are. True when it was flushed.
bool FlushFolder(int folder);

/// Time spent in the flushes (fsync) of AtomicWriteFile and AtomicFileWriter on the calling thread while
/// it is measured: for benchmarks that report a save's own work apart from waiting for the disk.
struct FlushTimes {
    std::uint64_t calls = 0;
    double wallSeconds = 0.0;
    /// The thread's CPU time inside the flushes (the kernel's work for them).
    double cpuSeconds = 0.0;
};
/// Adds the calling thread's flushes to `times` from now on; null stops it.
void MeasureFlushes(FlushTimes* times);

namespace atomic_write_detail {
/// AtomicWriteFile with the temporary file's name given (for tests): fails when anything is at `temp`.
bool WriteThrough(const std::filesystem::path& path, const std::filesystem::path& temp,
                  std::string_view bytes, std::string& error);
} // namespace atomic_write_detail

} // namespace eng
