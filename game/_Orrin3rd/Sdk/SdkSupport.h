#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class Engine;
}

/// What the desktop stand-ins of the vendor SDKs (readiness check, analytics, remote configuration,
/// attribution, local notifications) share: their folder in the data folder, event files, and the thread
/// on which they deliver what the real SDKs deliver on threads of their own. docs/services.md has the files.
namespace Sdk {

using Json = nlohmann::ordered_json;

/// "services" in the data folder (created on first use): the stand-ins' event files, the remote-value
/// server file, the notification plan.
std::filesystem::path ServicesFolder();

/// Whether the stand-ins write their files (the game turns it on at start-up; tests that read the files
/// turn it on with a private data folder). Off, nothing is written and the server file is still read.
void SetFilesEnabled(bool on);
bool FilesEnabled();

/// Appends one JSON object as a line to a file of the services folder; a failed write is logged once per file.
void AppendJsonLine(const std::string& fileName, const Json& line);
/// Replaces a file of the services folder with `content`: written atomically at the end of the frame, once
/// however often replaced meanwhile (eng::WriteFileAtFrameEnd). False when the files are off.
bool WriteJsonFile(const std::string& fileName, const Json& content);
/// Reads a JSON file of the services folder: nullopt when it does not exist; a file that is not JSON is
/// logged (file, why) and read as nullopt too.
std::optional<Json> ReadJsonFile(const std::string& fileName);

/// The current wall-clock moment as event files write it ("2027-01-02T09:30:00.000000000Z").
std::string NowText();

/// The stand-ins' own thread: jobs run there in order of due time, after `delaySeconds` of real time. The
/// real SDKs finish their work on threads of their own; the stand-ins do the same here, so whatever the game
/// does with the result has to come back through the main-thread queue (eng::MainThread, eng::Task), as it
/// must with the real SDKs.
///
/// With the frame clock on (headless runs and tests), a delay counts in frames of 1/65 s instead (at least
/// one): at the start of each frame the due jobs run on the stand-ins' thread while the main thread waits
/// for them, so what they hand back reaches the game in the same frame of every run.
class Worker {
public:
    static void After(double delaySeconds, std::function<void()> job);
    static void SetFrameClock(bool on);
    /// One frame has begun: runs the jobs due by it and waits for them (the frame-clock hook calls it).
    static void AdvanceFrame();
    /// Blocks until every job that is due by now has run (tests). Jobs due later are left waiting.
    static void WaitIdle();
    /// Drops every job not yet run (tests, between cases).
    static void Clear();
    /// True on the stand-ins' thread.
    static bool OnWorkerThread();
};

/// Puts the stand-ins on the engine's frames: with `frameClock` (headless), adds the Input-phase hook that
/// advances the stand-ins' frame clock. Returns the hook's id, or 0 when none was added.
int AttachToEngine(eng::Engine& engine, bool frameClock);

} // namespace Sdk
