/*
 * Sends each line to stderr, to an optional file and to the attached sinks. The named entry points
 * end in Write, which does the printing and the file output under the one mutex of LogState and
 * calls the sinks after releasing it. LogCapture is such a sink: it registers itself on
 * construction and collects entries until it is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace eng {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    std::ofstream file;
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    return "info";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Exception(std::string_view what, std::string_view where) {
    std::string line(what);
    if (!where.empty()) {
        line += " (in ";
        line += where;
        line += ")";
    }
    Write(LogLevel::Exception, line);
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::vector<Sink> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Levels compare in the order they are declared, so a console level of Warning drops Info
        // and prints the other three.
        if (s.consoleEnabled && level >= s.consoleLevel) {
            // A string_view need not end in a NUL, so the length is passed along.
            std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()),
                         message.data());
        }
        if (s.file.is_open()) {
            s.file << '[' << ToString(level) << "] " << message << '\n';
            s.file.flush();
        }
        // Copy, so a sink may remove itself while we post.
        sinks.reserve(s.sinks.size());
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
    }
    LogEntry entry{level, std::string(message)};
    // The mutex is free here, so a sink may itself log or add a sink; a std::mutex cannot be
    // locked twice by one thread.
    for (auto& sink : sinks)
        sink(entry);
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file.is_open())
        s.file.close();
    // The old file is closed by now, so an empty path or a failed open leaves no file output.
    if (path.empty())
        return true;
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().consoleEnabled = enabled;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids count up and are not handed out again when a sink is removed, so a stale id matches
    // nothing.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    // The sink keeps this object's address, which is why copying is ruled out and the destructor
    // has to remove it.
    sinkId = Log::AddSink([this](const LogEntry& e) { entries.push_back(e); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& e : entries)
        if (e.message.find(text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries)
        if (e.level == level && e.message.find(text) != std::string::npos)
            return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries)
        if (e.level == level)
            ++n;
    return n;
}

} // namespace eng
