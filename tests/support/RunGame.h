#pragma once

#include "tests/support/GameProcess.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

/// The headless event log in a run's stdout: one JSON object a line (other lines are skipped).
inline std::vector<nlohmann::json> ParseEventLog(const std::string& out) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{')
            events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

/// The frame of the first event called `name`, or -1 when there is none.
inline long long FirstFrame(const std::vector<nlohmann::json>& events, const std::string& name) {
    for (const auto& e : events)
        if (e.is_object() && e.value("event", "") == name)
            return e.value("frame", -1LL);
    return -1;
}

} // namespace bgtest
