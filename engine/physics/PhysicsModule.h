#pragma once

#include <filesystem>

namespace eng {

class Engine;

/// Sets up physics for an engine: loads <contentDir>/settings/physics.json (layer names, collision matrix,
/// gravity), makes the engine's physics world current and adds the frame hook that steps it once per frame
/// with the frame's game delta (no step at time scale 0). An empty `contentDir` means BG_CONTENT_DIR, else
/// the source tree's content folder. The world lives as long as the engine. Calling it again for the same
/// engine only reloads the settings.
void InitPhysics(Engine& engine, const std::filesystem::path& contentDir = {});

} // namespace eng
