#pragma once

/// The start-up hook that makes the long-lived service object before the first scene loads.
class Bootstrapper3rd {
public:
    /// Loads the built-in template "Services", instantiates it and keeps it across every scene change. The
    /// fronts on it (readiness check, analytics, remote configuration, attribution, notifications) publish
    /// their instances as they are created, so every scene can reach them from its first hook. Returns
    /// whether the object was made (a missing template is logged).
    static bool Execute();
};
