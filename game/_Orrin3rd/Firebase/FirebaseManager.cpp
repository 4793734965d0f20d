/*
 * Starts a readiness check of the Firebase dependencies every second until one succeeds or the
 * limit is reached. Start launches CheckRoutine, each check reports through a continuation to
 * OnCheckDone, and the first success sets _isInitialized, which both ends the loop and blocks
 * later successes. OnInitDone is raised from there, and the analytics and remote-config components
 * do their service work in response.
 */
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "game/Scripts/Game/RunEvents.h"

#include <exception>

namespace {
eng::Handle<FirebaseManager> published;
} // namespace

FirebaseManager::FirebaseManager() {
    published = this;
}

FirebaseManager* FirebaseManager::Instance() {
    return published.Get();
}

void FirebaseManager::Awake() {
    if (!published)
        published = this;
}

void FirebaseManager::OnDestroy() {
    if (published.Get() == this)
        published = nullptr;
}

void FirebaseManager::Start() {
    StartCoroutine(CheckRoutine());
}

eng::Routine FirebaseManager::CheckRoutine() {
    // Checks are counted when they start, not when they answer. The first starts without a wait,
    // so the sixtieth starts after 59 waits; a check that is still running then can still report
    // success.
    while (!_isInitialized && _timeInit < kMaxChecks) {
        _timeInit += 1.0f;
        try {
            // The continuation may run after this component is gone, so it holds a handle and does
            // nothing when the handle is empty, instead of using a dangling this.
            eng::Handle<FirebaseManager> self(this);
            Firebase::FirebaseApp::CheckAndFixDependenciesAsync().Then(
                [self](const eng::Task<Firebase::DependencyStatus>& task) {
                    if (FirebaseManager* manager = self.Get()) {
                        if (task.IsCompletedSuccessfully())
                            manager->OnCheckDone(task.Result());
                        else
                            eng::Log::Info("Could not resolve all Firebase dependencies: " +
                                           (task.IsCanceled() ? std::string("the check was cancelled") : task.Error()));
                    }
                });
        } catch (const std::exception& e) {
            // The check counts all the same; the next one comes after the usual wait.
            eng::Log::Error(std::string("FirebaseManager: readiness check ") + std::to_string(static_cast<int>(_timeInit)) +
                            " could not be started: " + e.what());
        } catch (...) {
            eng::Log::Error("FirebaseManager: readiness check " + std::to_string(static_cast<int>(_timeInit)) +
                            " could not be started");
        }
        // The wait is outside the try block, so a check that could not be started is also followed
        // by the full second.
        co_await eng::WaitForSeconds{1.0f};
    }
}

void FirebaseManager::OnCheckDone(Firebase::DependencyStatus status) {
    if (status != Firebase::DependencyStatus::Available) {
        eng::Log::Info(std::string("Could not resolve all Firebase dependencies: ") + Firebase::ToString(status));
        return;
    }
    // Checks overlap (a new one starts every second), so several may report success: only the change to
    // ready counts, or the user properties and the remote fetch would run again.
    if (_isInitialized)
        return;
    eng::Log::Info("Firebase is ready!");
    // Set before the event is raised, so a subscriber that asks IsInitialized already gets true.
    _isInitialized = true;
    (void)Firebase::FirebaseApp::DefaultInstance();
    RunEvents::Post("services_ready", {{"checks", static_cast<int>(_timeInit)}});
    if (OnInitDone.HasSubscribers())
        OnInitDone.Raise();
}

namespace {
const bool registered = eng::RegisterComponent<FirebaseManager>("FirebaseManager").Done();
} // namespace
