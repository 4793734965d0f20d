/*
 * Gives tests a private folder on disk and helpers that read or write a whole file at once. The
 * folder exists for as long as its TempFolder object, so the object must outlive the work done on
 * files inside it.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace testfs {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The process id separates test programs running at the same time, the counter separates
        // folders within one program, and the clock value helps when a process id is used again.
        path = std::filesystem::temp_directory_path() /
               ("bg-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(stamp));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // With an error code the removal reports failure without throwing, which matters because
        // an exception leaving a destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would share the path, and the first one destroyed would delete the folder under the
    // other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::string String() const { return path.string(); }

private:
    std::filesystem::path path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file. Binary mode
// keeps line endings as they are.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace testfs
