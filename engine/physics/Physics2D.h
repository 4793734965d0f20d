#pragma once

#include "engine/math/Vec2.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace eng {

class Collider2D;

/// Queries and settings of the 2D physics world that is current (the one InitPhysics made for the engine).
class Physics2D {
public:
    /// Every layer.
    static constexpr int kAllLayers = -1;

    /// The collider overlapping the circle (world units; the radius is taken as given, no object scale) on a
    /// layer of `layerMask`, or null. Triggers count; disabled colliders and bodies do not. When several
    /// overlap, the earliest-created collider is returned, so the answer never depends on the order of the
    /// physics engine's internal trees. Transforms moved since the last step are seen where they are now.
    static Collider2D* OverlapCircle(Vec2 point, float radius, int layerMask = kAllLayers);
    /// Every overlapping collider, earliest-created first.
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, int layerMask = kAllLayers);

    /// The current world's gravity in units per second squared. Default (0, -9.81).
    static Vec2 gravity();
    /// Sets the gravity of the current world and of worlds created from now on.
    static void SetGravity(Vec2 g);
    /// The gravity from the settings, given to new worlds.
    static Vec2 settingsGravity();

    /// Steps the current world by hand (tools and tests without a frame loop).
    static void Simulate(float seconds);
    /// Carries transforms moved outside physics to their bodies now rather than before the next step.
    static void SyncTransforms();

    /// The collision matrix: whether colliders on layers a and b touch at all.
    static bool LayersCollide(int a, int b);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }
    /// The layers that layer `layer` collides with, as a mask.
    static int GetLayerCollisionMask(int layer);

    /// Loads layer names, the collision matrix, gravity and solver iterations from a settings file
    /// (content/settings/physics.json). A missing or bad file, or a bad entry, is logged and the built-in
    /// value kept. Returns false when the file could not be used at all.
    static bool LoadSettings(const std::filesystem::path& file);
    /// The same from parsed JSON; `where` names the source in log lines.
    static bool ApplySettings(const nlohmann::ordered_json& settings, const std::string& where);
    /// Back to the built-in settings (the layer table of a fresh checkout, everything colliding but
    /// "Background", gravity (0, -9.81)).
    static void ResetSettings();

    /// Solver iterations given to worlds created from now on.
    static int velocityIterations();
    static int positionIterations();
};

} // namespace eng
