/*
 * Picks the directory that saved data goes in and creates it on demand. Resolve tries its sources
 * in turn and stops at the first that yields a path; Path adds creation and a record of the folder
 * last handled. The override and that record share one mutex, which Resolve lets go of before it
 * returns.
 */
#include "engine/storage/DataFolder.h"

#include "engine/core/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace eng {

namespace fs = std::filesystem;

namespace {

struct FolderState {
    std::mutex mutex;
    fs::path override;
    /// The last folder Path() made sure of (or failed to make, logged once).
    fs::path ensured;
};

FolderState& State() {
    static FolderState state;
    return state;
}

fs::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the next source is tried.
    return value && *value ? fs::path(value) : fs::path();
}

fs::path HomeFolder() {
    if (fs::path home = FromEnv("HOME"); !home.empty())
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    return {};
}

fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path out = fs::absolute(p, ec);
    // The path comes back as given when it cannot be made absolute. Normalizing works on the text
    // alone ("/a/../b" becomes "/b") and looks up no links.
    return ec ? p : out.lexically_normal();
}

} // namespace

void DataFolder::SetOverride(const fs::path& folder) {
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.override = folder.empty() ? fs::path() : Absolute(folder);
}

fs::path DataFolder::Resolve() {
    {
        FolderState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.override.empty())
            return s.override;
    }
    if (fs::path env = FromEnv("BG_DATA_DIR"); !env.empty())
        return Absolute(env);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (fs::path xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
        return xdg.lexically_normal() / kApplicationName;
    if (fs::path home = HomeFolder(); !home.empty())
        return home / ".local" / "share" / kApplicationName;
    return Absolute(fs::path(std::string(kApplicationName) + "-data"));
}

fs::path DataFolder::Path() {
    // Resolve has to run before the lock below: it takes the same mutex, and std::mutex is not
    // recursive.
    const fs::path folder = Resolve();
    FolderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.ensured == folder)
        return folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        Log::Error("Data folder " + folder.string() + " cannot be made: " +
                   (ec ? ec.message() : std::string("a file of that name is in the way")) +
                   "; nothing the game saves will be kept");
    }
    // Recorded after a failure too, which keeps the error to one line per folder but also means
    // creation is not tried again on the next call.
    s.ensured = folder;
    return folder;
}

} // namespace eng
