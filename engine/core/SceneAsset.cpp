/*
 * Turns scene files, text or JSON into compiled plans and builds scenes from them. FromFile and
 * FromText both end in FromJson, which compiles the plan once and stores it; LoadInto then builds
 * the objects from that kept plan.
 */
#include "engine/core/SceneAsset.h"

#include "engine/core/PrefabLoader.h"

namespace eng {

std::shared_ptr<SceneAsset> SceneAsset::FromFile(const std::filesystem::path& path,
                                                 const std::string& address, std::string& error) {
    std::string file = PrefabLoader::DisplayName(path);
    Json document;
    if (!PrefabLoader::ReadJsonFile(path, file, document, error))
        return nullptr;
    auto scene = FromJson(std::move(document), file, error);
    // Only this path sets the address; FromText and FromJson leave it as the new asset had it.
    if (scene)
        scene->address = address;
    return scene;
}

std::shared_ptr<SceneAsset> SceneAsset::FromText(std::string_view text, const std::string& file,
                                                 std::string& error) {
    Json document;
    if (!PrefabLoader::ParseJson(text, file, document, error))
        return nullptr;
    return FromJson(std::move(document), file, error);
}

std::shared_ptr<SceneAsset> SceneAsset::FromJson(Json document, const std::string& file, std::string& error) {
    auto plan = PrefabLoader::Compile(std::move(document), file, true, {}, error);
    if (!plan)
        return nullptr;
    // Nothing is returned to act on: only a failed compile stops the load.
    PrefabLoader::Validate(*plan);
    auto scene = std::make_shared<SceneAsset>();
    scene->plan = std::move(plan);
    return scene;
}

bool SceneAsset::LoadInto(Scene& scene) const {
    PrefabLoader::PlaceInScene(scene, PrefabLoader::Build(*plan, false));
    return true;
}

const std::string& SceneAsset::File() const {
    // Needs the plan that FromJson stores before handing the asset out.
    return plan->file;
}
int SceneAsset::ProblemCount() const {
    return plan->problems;
}

} // namespace eng
