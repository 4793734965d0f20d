#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error, Exception };

/// One log line as it was given; the game writes rich-text colour tags into messages, so nothing is stripped.
struct LogEntry {
    LogLevel level;
    std::string message;
};

/// The engine's one logger. Lines go to stderr (and a file when one is set) and to any attached sinks.
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    /// An exception caught at a boundary; `what` is the exception's message, `where` says who caught it.
    static void Exception(std::string_view what, std::string_view where = {});

    static void Write(LogLevel level, std::string_view message);

    /// Also append every line to this file (empty path closes it). Returns false when the file cannot be
    /// opened.
    static bool SetFile(const std::string& path);
    /// Lines below this level are not printed to stderr (sinks still see them). Default: Info.
    static void SetConsoleLevel(LogLevel level);
    /// Turns stderr output off or on (tests keep it on; the JSON event printer of headless runs turns it
    /// off).
    static void SetConsoleEnabled(bool enabled);

    using Sink = std::function<void(const LogEntry&)>;
    /// Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

/// Collects log lines while it lives; tests assert on them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    /// True when some line of the level (any level when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries.clear(); }

private:
    std::vector<LogEntry> entries;
    int sinkId;
};

const char* ToString(LogLevel level);

} // namespace eng
