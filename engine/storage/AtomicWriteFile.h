#pragma once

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

namespace atomic_write_detail {
/// AtomicWriteFile with the temporary file's name given (for tests): fails when anything is at `temp`.
bool WriteThrough(const std::filesystem::path& path, const std::filesystem::path& temp, std::string_view bytes,
                  std::string& error);
} // namespace atomic_write_detail

} // namespace eng
