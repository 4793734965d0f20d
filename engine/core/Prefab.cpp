/*
 * Turns a prefab document into a compiled plan once and builds object trees from that plan as
 * often as asked. FromFile and FromText only obtain the document and pass it to FromJson, which
 * compiles it, makes one trial build and stores the plan. Each Instantiate builds a detached tree,
 * gives it a parent through Adopt, sets the pose if one was given, and wakes it last.
 */
#include "engine/core/Prefab.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabLoader.h"
#include "engine/core/World.h"

namespace eng {

std::shared_ptr<Prefab> Prefab::FromFile(const std::filesystem::path& path, const std::string& address,
                                         std::string& error) {
    std::string file = PrefabLoader::DisplayName(path);
    Json document;
    if (!PrefabLoader::ReadJsonFile(path, file, document, error))
        return nullptr;
    return FromJson(std::move(document), file, error, address);
}

std::shared_ptr<Prefab> Prefab::FromText(std::string_view text, const std::string& file, std::string& error,
                                         const std::string& address) {
    Json document;
    if (!PrefabLoader::ParseJson(text, file, document, error))
        return nullptr;
    return FromJson(std::move(document), file, error, address);
}

std::shared_ptr<Prefab> Prefab::FromJson(Json document, const std::string& file, std::string& error,
                                         const std::string& address) {
    auto plan = PrefabLoader::Compile(std::move(document), file, false, address, error);
    if (!plan)
        return nullptr;
    // One trial build reports what only a build can show, so every problem is logged once, at load.
    PrefabLoader::Validate(*plan);
    auto prefab = std::make_shared<Prefab>();
    prefab->plan = std::move(plan);
    prefab->address = address;
    return prefab;
}

std::unique_ptr<GameObject> Prefab::BuildDetached() const {
    // A prefab plan has exactly one root, since compiling it fails otherwise, so front() is valid.
    auto roots = PrefabLoader::Build(*plan, false);
    return std::move(roots.front());
}

namespace {
// The handle is taken before any hook runs: a hook may destroy the object, and the caller then
// gets null, not a dangling pointer.
GameObject* Wake(GameObject* go) {
    Handle<GameObject> h(go);
    World::Get().WakeTree(go);
    return h.Get();
}
} // namespace

GameObject* Prefab::Instantiate(Transform* parent) const {
    return Wake(GameObject::Adopt(BuildDetached(), parent));
}

GameObject* Prefab::Instantiate(Vec2 position, float rotation, Transform* parent) const {
    GameObject* go = GameObject::Adopt(BuildDetached(), parent);
    // The pose is set after Adopt, because it is a world pose and depends on the parent, and
    // before Wake, so hooks already see it.
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    return Wake(go);
}

const std::string& Prefab::Name() const {
    const PrefabNode* n = &plan->roots.front();
    // A node without a name of its own takes that of the prefab it nests, through as many levels
    // as needed.
    while (!n->hasName && n->nested)
        n = &n->nested->Plan().roots.front();
    return n->name;
}

const std::string& Prefab::File() const {
    return plan->file;
}
int Prefab::ProblemCount() const {
    return plan->problems;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    return prefab.Instantiate(parent);
}

GameObject* Instantiate(const Prefab& prefab, Vec2 position, float rotation, Transform* parent) {
    return prefab.Instantiate(position, rotation, parent);
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: the prefab is null");
        return nullptr;
    }
    return prefab->Instantiate(parent);
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, Vec2 position, float rotation,
                        Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: the prefab is null");
        return nullptr;
    }
    return prefab->Instantiate(position, rotation, parent);
}

} // namespace eng
