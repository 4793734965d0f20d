#pragma once

#include "tests/support/GameProcess.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace bgtest {

/// Runs the game (Executable(), tests/support/GameProcess.h) to its end with `args` (after `environment`, such as "BG_CLOCK=... ") and returns its stdout only
/// (stderr is the log); `status` gets the exit status, -1 when it did not exit normally.
inline std::string RunGame(const std::string& args, int& status, const std::string& environment = {}) {
    const std::string command = environment + "'" + Executable().string() + "' " + args + " 2>/dev/null";
    std::string out;
    status = -1;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

} // namespace bgtest
