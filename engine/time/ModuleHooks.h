#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Engine;

/// Installs one module's frame hooks into an engine exactly once, and notices when that engine is gone.
///
/// Every hook the module adds captures the token handed to `install`; the token dies with the engine's hook
/// lists, so a new engine at the old one's address is never mistaken for an engine that already has the
/// hooks, and the module can drop its pending work when the last engine it served is destroyed.
class ModuleHooks {
public:
    using Token = std::shared_ptr<void>;
    using Install = std::function<void(Engine&, const Token& token)>;

    /// `install` adds the hooks (each capturing the token); `onLastEngineGone` drops the module's state.
    ModuleHooks(Install install, std::function<void()> onLastEngineGone);
    ModuleHooks(const ModuleHooks&) = delete;
    ModuleHooks& operator=(const ModuleHooks&) = delete;

    /// Installs into `engine` unless its hooks are already there. Main thread only.
    void Ensure(Engine& engine);
    /// Installs into Engine::Current(), when there is one.
    void EnsureCurrent();
    /// True when some live engine carries the hooks.
    bool Installed() const;

private:
    struct Entry {
        Engine* engine;
        std::weak_ptr<void> token;
    };
    void TokenDied();

    Install install;
    std::function<void()> onLastEngineGone;
    std::vector<Entry> entries;
};

} // namespace eng
