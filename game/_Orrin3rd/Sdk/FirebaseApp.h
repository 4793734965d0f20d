#pragma once

#include "engine/time/Task.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Firebase {

/// What a readiness check reports; only Available means the services can be used.
enum class DependencyStatus : std::int32_t {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

/// The desktop stand-in of the services' readiness check and default app.
///
/// Every check finishes on the stand-in's thread after `checkSeconds` of real time; its task's
/// continuations come back on the main thread. The script decides each check's answer; a run sets it with
/// BG_FIREBASE_READINESS (read on first use):
///     "available"           every check succeeds (the default)
///     "fail:3"              the first 3 checks fail, later ones succeed
///     "never"               no check ever succeeds
///     ",delay:1.5"          may follow any of them: each check takes 1.5 s
/// Tests set the script directly; with `hold` set, checks wait until the test releases them.
class FirebaseApp {
public:
    struct Script {
        /// Checks that fail before the first success; negative: every check fails.
        int failures = 0;
        DependencyStatus failStatus = DependencyStatus::UnavailableOther;
        double checkSeconds = 0.05;
        /// Checks wait for Release instead of finishing by themselves.
        bool hold = false;
        /// The first `startErrors` checks throw as they are started.
        int startErrors = 0;
    };

    /// Starts a check. Throws std::runtime_error while the script asks for start errors.
    static eng::Task<DependencyStatus> CheckAndFixDependenciesAsync();
    /// The default app once a check has succeeded, else null.
    static FirebaseApp* DefaultInstance();

    static void SetScript(const Script& script);
    static Script GetScript();
    /// Parses a BG_FIREBASE_READINESS text; false (script unchanged) for anything else.
    static bool ParseScript(const std::string& text, Script& out);
    /// Checks started so far.
    static int ChecksStarted();
    /// Held checks not yet released.
    static int HeldCount();
    /// Finishes the oldest held check with its scripted answer (from the stand-in's thread); false when none
    /// is held.
    static bool ReleaseOldest();
    /// Fresh state: no checks, no default app, the script from the environment (tests).
    static void Reset();

    /// The app's name.
    std::string Name() const { return "[DEFAULT]"; }
};

} // namespace Firebase
