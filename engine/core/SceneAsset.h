#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldCodec.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Scene;
struct PrefabPlan;

/// A scene file (asset kind "scene"): {"roots": [...objects...]} in the prefab format. Compiled and checked
/// once when it loads; World::LoadScene's loader builds it into a fresh scene with LoadInto.
class SceneAsset : public Asset {
public:
    /// Null with `error` when the file cannot be read, is not JSON or is not a scene; smaller problems are
    /// logged and skipped.
    static std::shared_ptr<SceneAsset> FromFile(const std::filesystem::path& path, const std::string& address,
                                                std::string& error);
    static std::shared_ptr<SceneAsset> FromText(std::string_view text, const std::string& file,
                                                std::string& error);
    static std::shared_ptr<SceneAsset> FromJson(Json document, const std::string& file, std::string& error);

    /// Builds every root into `scene`: the whole tree first, then Awake/OnEnable, parents first, root after
    /// root. Always succeeds once the asset exists.
    bool LoadInto(Scene& scene) const;

    const std::string& File() const;
    int ProblemCount() const;

private:
    std::shared_ptr<PrefabPlan> plan;
};

} // namespace eng
