/*
 * Logs a failed check and, while the fatal flag is set, also prints it to stderr and aborts; the
 * flag and the main thread's id are atomics because checks run on different threads.
 */
#include "engine/core/Checks.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace eng::checks {

namespace {
#ifdef NDEBUG
std::atomic<bool> fatal{false};
#else
std::atomic<bool> fatal{true};
#endif
std::atomic<std::thread::id> mainThread{std::thread::id()};
} // namespace

void Fail(const char* what, const char* where) {
    std::string line = std::string(where) + ": " + what;
    Log::Error(line);
    if (fatal.load()) {
        std::fprintf(stderr, "check failed, stopping: %s\n", line.c_str());
        std::abort();
    }
}

bool Fatal() {
    return fatal.load();
}

void SetFatal(bool value) {
    fatal.store(value);
}

void SetMainThread() {
    mainThread.store(std::this_thread::get_id());
}

bool OnMainThread() {
    std::thread::id main = mainThread.load();
    // A default id matches no running thread, so it can mean "not set yet".
    return main == std::thread::id() || main == std::this_thread::get_id();
}

} // namespace eng::checks
