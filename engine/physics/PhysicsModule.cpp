#include "engine/physics/PhysicsModule.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"

#include <cstdlib>

namespace eng {

namespace {

std::filesystem::path DefaultContentDir() {
    if (const char* env = std::getenv("BG_CONTENT_DIR"); env && *env)
        return env;
#ifdef BG_SOURCE_DIR
    return std::filesystem::path(BG_SOURCE_DIR) / "content";
#else
    return "content";
#endif
}

} // namespace

void InitPhysics(Engine& engine, const std::filesystem::path& contentDir) {
    std::filesystem::path dir = contentDir.empty() ? DefaultContentDir() : contentDir;
    Physics2D::LoadSettings(dir / "settings" / "physics.json");
    for (PhysicsWorld* w : PhysicsWorld::LiveWorlds())
        if (w->ownerEngine == &engine) {
            w->SetGravity(Physics2D::settingsGravity());
            return;
        }
    auto world = std::make_shared<PhysicsWorld>(Physics2D::settingsGravity());
    world->ownerEngine = &engine;
    // The hook holds the world, so it lives exactly as long as the engine's hooks: the engine clears its
    // objects (which let go of their bodies) before it drops the hooks.
    engine.AddHook(
        FramePhase::Physics, [world] { world->Step(Time::deltaTime()); }, "physics");
}

} // namespace eng
