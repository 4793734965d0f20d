#pragma once

#include <filesystem>

namespace eng {

/// The folder the game keeps its files in (save files, the key-value store). Chosen in this order: the
/// --data-dir flag (SetOverride), the BG_DATA_DIR environment variable, $XDG_DATA_HOME/balloon-guard, and
/// ~/.local/share/balloon-guard. Tests point it at a temporary folder.
class DataFolder {
public:
    /// The folder's name under the user's data directory.
    static constexpr const char* kApplicationName = "balloon-guard";

    /// Sets the folder from the --data-dir flag (relative paths are taken from the current folder); an
    /// empty path goes back to the environment and the user's data directory.
    static void SetOverride(const std::filesystem::path& folder);
    /// The folder the rules above give, without creating it.
    static std::filesystem::path Resolve();
    /// The folder, created with its parents on first use. A folder that cannot be made is logged once; its
    /// path is still returned, so the writes that follow fail with their own error lines.
    static std::filesystem::path Path();
};

} // namespace eng
