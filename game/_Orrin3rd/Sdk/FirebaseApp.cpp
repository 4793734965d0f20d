/*
 * Simulates an asynchronous readiness check whose answers come from a script, set directly or read
 * once from the environment. A check fixes its answer when it starts, then either finishes on the
 * worker after a delay or waits in a queue until it is released. The first successful answer makes
 * the default app available, and it stays so until a reset. One mutex guards all of this state,
 * and it is released before a task is completed.
 */
#include "game/_Orrin3rd/Sdk/FirebaseApp.h"

#include "engine/core/Log.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>

namespace Firebase {

const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a number outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

namespace {

// A waiting check with the answer it was given at its start; a script set later does not change
// it.
struct Held {
    eng::TaskSource<DependencyStatus> source;
    DependencyStatus answer;
};

struct AppState {
    std::mutex mutex;
    // True once the script is settled, by the environment or by SetScript; the environment is then
    // left alone until a reset.
    bool scriptRead = false;
    FirebaseApp::Script script;
    int started = 0;
    // Counts checks against the script's failures and restarts with each SetScript, unlike the
    // total in started.
    int answered = 0;
    bool available = false;
    std::deque<Held> held;
};

AppState& State() {
    static AppState state;
    return state;
}

// The caller must hold the mutex, which is not recursive, so this function does not lock it
// itself.
void ReadEnvironmentLocked(AppState& s) {
    if (s.scriptRead)
        return;
    s.scriptRead = true;
    // Reset leaves the old script in place, so it is cleared here before the environment is
    // applied.
    s.script = {};
    if (const char* env = std::getenv("BG_FIREBASE_READINESS"); env && *env)
        if (!FirebaseApp::ParseScript(env, s.script))
            eng::Log::Warning(std::string("FirebaseApp: BG_FIREBASE_READINESS \"") + env +
                              "\" is not \"available\", \"fail:N\" or \"never\" (optionally \",delay:S\"); "
                              "every check succeeds");
}

FirebaseApp app;

} // namespace

// Fills a local script and copies it out only at the end, so a bad text leaves the caller's script
// untouched. "fail:3,delay:1.5" gives 3 failures and 1.5 seconds; "delay:1.5" alone is refused,
// because the first part must name the outcome.
bool FirebaseApp::ParseScript(const std::string& text, Script& out) {
    Script s;
    std::stringstream parts(text);
    std::string part;
    bool first = true;
    while (std::getline(parts, part, ',')) {
        if (first && part == "available") {
        } else if (first && part == "never") {
            s.failures = -1;
        } else if (first && part.rfind("fail:", 0) == 0) {
            char* end = nullptr;
            const long n = std::strtol(part.c_str() + 5, &end, 10);
            // The size test catches a bare "fail:", where the number parser stops at the end of
            // the text and would otherwise look successful.
            if (*end || n < 0 || part.size() == 5)
                return false;
            s.failures = static_cast<int>(n);
        } else if (!first && part.rfind("delay:", 0) == 0) {
            char* end = nullptr;
            const double d = std::strtod(part.c_str() + 6, &end);
            if (*end || d < 0 || part.size() == 6)
                return false;
            s.checkSeconds = d;
        } else {
            return false;
        }
        first = false;
    }
    // No part was read, so the text was empty.
    if (first)
        return false;
    out = s;
    return true;
}

eng::Task<DependencyStatus> FirebaseApp::CheckAndFixDependenciesAsync() {
    auto& s = State();
    eng::TaskSource<DependencyStatus> source;
    DependencyStatus answer;
    double seconds;
    {
        std::lock_guard lock(s.mutex);
        ReadEnvironmentLocked(s);
        // A start error is used up here and counts neither as started nor as answered, so it does
        // not shorten the run of failures.
        if (s.script.startErrors > 0) {
            --s.script.startErrors;
            throw std::runtime_error("the readiness check could not be started");
        }
        ++s.started;
        const int index = s.answered++;
        // With failures at 3, indexes 0, 1 and 2 get the failing status and index 3 is the first
        // to succeed. A negative count fails every check.
        answer = s.script.failures < 0 || index < s.script.failures ? s.script.failStatus : DependencyStatus::Available;
        seconds = s.script.checkSeconds;
        if (s.script.hold) {
            s.held.push_back({source, answer});
            return source.GetTask();
        }
    }
    Sdk::Worker::After(seconds, [source, answer]() mutable {
        if (answer == DependencyStatus::Available) {
            std::lock_guard lock(State().mutex);
            // Set before the task completes, so a continuation that asks for the default instance
            // already finds it.
            State().available = true;
        }
        source.SetResult(answer);
    });
    return source.GetTask();
}

FirebaseApp* FirebaseApp::DefaultInstance() {
    std::lock_guard lock(State().mutex);
    return State().available ? &app : nullptr;
}

void FirebaseApp::SetScript(const Script& script) {
    std::lock_guard lock(State().mutex);
    // Keeps the environment from overwriting a script that was set directly.
    State().scriptRead = true;
    State().script = script;
    State().answered = 0;
}

FirebaseApp::Script FirebaseApp::GetScript() {
    std::lock_guard lock(State().mutex);
    ReadEnvironmentLocked(State());
    return State().script;
}

int FirebaseApp::ChecksStarted() {
    std::lock_guard lock(State().mutex);
    return State().started;
}

int FirebaseApp::HeldCount() {
    std::lock_guard lock(State().mutex);
    return static_cast<int>(State().held.size());
}

bool FirebaseApp::ReleaseOldest() {
    // Taken out under the lock but finished on the worker, so HeldCount() drops before the task
    // has its result.
    std::optional<Held> next;
    {
        std::lock_guard lock(State().mutex);
        if (State().held.empty())
            return false;
        next = std::move(State().held.front());
        State().held.pop_front();
    }
    Sdk::Worker::After(0.0, [h = std::move(*next)]() mutable {
        if (h.answer == DependencyStatus::Available) {
            std::lock_guard lock(State().mutex);
            State().available = true;
        }
        h.source.SetResult(h.answer);
    });
    return true;
}

void FirebaseApp::Reset() {
    Sdk::Worker::Clear();
    // Declared outside the locked block, so the held checks are destroyed after the mutex is
    // released. They are dropped without a result.
    std::deque<Held> dropped;
    {
        std::lock_guard lock(State().mutex);
        dropped.swap(State().held);
        State().scriptRead = false;
        State().started = 0;
        State().answered = 0;
        State().available = false;
    }
}

} // namespace Firebase
