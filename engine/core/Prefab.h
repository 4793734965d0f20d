#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldCodec.h"
#include "engine/math/Vec2.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class GameObject;
class Transform;
struct PrefabPlan;

/// An object template loaded from a prefab file (asset kind "prefab"; format in docs/content-formats.md).
/// The file is compiled once when it loads, and every problem in it is logged then; instantiating it later
/// is quiet and parses nothing.
class Prefab : public Asset {
public:
    /// Loads a prefab file. Null, with `error` naming the file and the reason, when the file cannot be read,
    /// is not JSON (line and column given) or holds no object; smaller problems are logged and skipped.
    static std::shared_ptr<Prefab> FromFile(const std::filesystem::path& path, const std::string& address,
                                            std::string& error);
    /// The same from text or a parsed document; `file` names it in error lines.
    static std::shared_ptr<Prefab> FromText(std::string_view text, const std::string& file,
                                            std::string& error, const std::string& address = {});
    static std::shared_ptr<Prefab> FromJson(Json document, const std::string& file, std::string& error,
                                            const std::string& address = {});

    /// A new copy under `parent` (keeping the template's local pose), else at the root of the active scene.
    /// The whole tree is built first; its Awake/OnEnable run, parents first, before this returns.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    /// The same, placed at a world position and rotation (degrees).
    GameObject* Instantiate(Vec2 position, float rotation, Transform* parent = nullptr) const;
    /// The tree outside any scene, without hooks (nesting and tests).
    std::unique_ptr<GameObject> BuildDetached() const;

    /// The root object's name.
    const std::string& Name() const;
    /// The file as named in error lines.
    const std::string& File() const;
    /// How many problems were logged while it loaded (0 for a clean file).
    int ProblemCount() const;
    const PrefabPlan& Plan() const { return *plan; }

private:
    std::shared_ptr<PrefabPlan> plan;
};

GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vec2 position, float rotation, Transform* parent = nullptr);
/// Null prefabs log one line and give null.
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Vec2 position, float rotation,
                        Transform* parent = nullptr);

} // namespace eng
