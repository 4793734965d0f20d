#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "game/PluginPackages/Utilities/Event.h"
#include "game/_Orrin3rd/Sdk/FirebaseApp.h"

/// Runs the services' readiness check once a second of game time until it succeeds (at most 60 checks in a
/// launch) and announces the change to ready with OnInitDone. Lives on the "Services" object.
class FirebaseManager : public eng::Component {
public:
    /// The most checks started in one launch.
    static constexpr float kMaxChecks = 60.0f;

    FirebaseManager();

    /// The component, or null before the service object exists.
    static FirebaseManager* Instance();
    /// Raised on the main thread, once per launch, when a check first reports the services available.
    static inline Event<> OnInitDone;

    /// True once a check has reported the services available; never false again within the launch.
    bool IsInitialized() const { return _isInitialized; }
    /// Checks started so far.
    float TimeInit() const { return _timeInit; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    eng::Routine CheckRoutine();
    void OnCheckDone(Firebase::DependencyStatus status);

    float _timeInit = 0.0f;
    bool _isInitialized = false;
};
