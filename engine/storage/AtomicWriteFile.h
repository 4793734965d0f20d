#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

/// Replaces `path` with `bytes` so that a crash or power cut at any moment leaves either the old file or
/// the new one, never a mix: the bytes go to a temporary file in the same folder ("<name>.tmp-<pid>-<n>"),
/// which is flushed to the disk and then renamed over `path`; the folder is synced so the rename lasts.
/// On failure `path` is untouched, the temporary file is removed, and `error` says what failed and where.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

/// The prefix of the temporary files AtomicWriteFile makes for `path` ("<name>.tmp-"); a file with it that
/// is still there was left by a write that never finished and never holds the current data.
std::string AtomicWriteTempPrefix(const std::filesystem::path& path);

} // namespace eng
