#include "engine/time/ModuleHooks.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace eng {

namespace {

/// Calls back when the last copy held by the engine's hooks is destroyed.
struct TokenBody {
    std::function<void()> onDeath;
    ~TokenBody() {
        if (onDeath)
            onDeath();
    }
};

} // namespace

ModuleHooks::ModuleHooks(Install installFn, std::function<void()> onGone)
    : install(std::move(installFn)), onLastEngineGone(std::move(onGone)) {}

void ModuleHooks::Ensure(Engine& engine) {
    std::erase_if(entries, [](const Entry& e) { return e.token.expired(); });
    for (const Entry& e : entries)
        if (e.engine == &engine)
            return;
    auto body = std::make_shared<TokenBody>();
    body->onDeath = [this] { TokenDied(); };
    Token token = body;
    entries.push_back(Entry{&engine, token});
    install(engine, token);
}

void ModuleHooks::EnsureCurrent() {
    if (Engine* e = Engine::Current())
        Ensure(*e);
}

bool ModuleHooks::Installed() const {
    return std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.token.expired(); });
}

void ModuleHooks::TokenDied() {
    // The dying token already reads as expired, so this asks whether any other engine is still served.
    if (!Installed()) {
        entries.clear();
        if (onLastEngineGone)
            onLastEngineGone();
    }
}

} // namespace eng
