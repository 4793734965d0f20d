#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/math/Vec2.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;
class Prefab;
class Scene;

/// One object of a compiled prefab or scene file, with every name already looked up, so building it again
/// and again costs no parsing. The format is described in docs/content-formats.md.
struct PrefabNode {
    struct Field {
        const FieldInfo* info = nullptr;
        /// The value in the plan's document.
        const Json* value = nullptr;
        std::string name;
        /// Set when the value failed to read once; later builds leave the field at its default.
        mutable bool bad = false;
    };
    struct Comp {
        const ComponentType* type = nullptr;
        std::optional<bool> enabled;
        /// On a nested prefab's root: sets fields of the component of this type the prefab already has.
        bool patch = false;
        std::vector<Field> fields;
    };

    std::string name;
    bool hasName = false;
    /// Names from the file's root down ("Stage0001/Obstacles/Rock1"), for error lines.
    std::string path;
    std::optional<bool> active;
    std::optional<std::string> tag;
    std::optional<int> layer;
    bool rect = false;
    std::optional<Vec2> position;
    std::optional<float> rotation;
    std::optional<Vec2> scale;
    std::optional<Vec2> anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    std::vector<Comp> components;
    std::vector<PrefabNode> children;
    /// Set when this node is an instance of another prefab ({"prefab": "Cloud", ...}).
    std::shared_ptr<const Prefab> nested;
    /// Objects one build of this node makes (itself, its children and what nested prefabs bring).
    std::size_t objects = 1;
    /// How deep prefab instances nest inside this node (0: none).
    std::size_t nesting = 0;
};

/// What one instantiation of a prefab (or load of a scene) may build: a file that would make more objects,
/// or nest prefabs deeper, is cut there with a logged line, so a runaway file can't take the memory.
constexpr std::size_t kMaxObjectsPerBuild = 10000;
constexpr std::size_t kMaxPrefabNesting = 32;

/// A compiled prefab (one root) or scene (any number of roots).
struct PrefabPlan {
    /// The file as named in error lines.
    std::string file;
    bool scene = false;
    /// The parsed file; the field values of the nodes point into it.
    Json document;
    std::vector<PrefabNode> roots;
    /// Problems logged while compiling and validating.
    mutable int problems = 0;
};

/// Turns prefab and scene files into object trees, and copies live objects.
///
/// Each problem of a file is logged once, in one line: "file: object/path > Component.field: reason". A bad
/// component is skipped, a bad field keeps its default and a dangling reference reads as null; the rest of
/// the file still loads. Only a file that is not JSON, or not a prefab or scene at all, fails as a whole.
class PrefabLoader {
public:
    /// How a content file is named in error lines: relative to the working folder when it lies inside it.
    static std::string DisplayName(const std::filesystem::path& path);
    /// Parses JSON text. On a syntax error: false, with `error` naming the file, line and column.
    static bool ParseJson(std::string_view text, const std::string& file, Json& out, std::string& error);
    static bool ReadJsonFile(const std::filesystem::path& path, const std::string& file, Json& out,
                             std::string& error);

    /// Compiles a prefab (one root object) or a scene ({"roots": [...]}, or one object). `address` is the
    /// prefab's own address, so a prefab that nests itself is caught. Null with `error` when the document is
    /// unusable as a whole; other problems are logged and skipped.
    static std::shared_ptr<PrefabPlan> Compile(Json document, const std::string& file, bool scene,
                                               const std::string& address, std::string& error);
    /// Builds the roots once to find what only a build can show (values of the wrong type, dangling
    /// references), logs it, marks bad fields so later builds skip them quietly, and drops the trial tree.
    static void Validate(const PrefabPlan& plan);
    /// Builds the roots outside any scene with their references resolved; no hooks run. With `report`,
    /// problems are logged (a first build that stands in for Validate).
    static std::vector<std::unique_ptr<GameObject>> Build(const PrefabPlan& plan, bool report);
    /// Copies a live object's tree outside any scene through the component registry; references inside the
    /// tree point into the copy, references outside stay. No hooks run.
    static std::unique_ptr<GameObject> Copy(const GameObject& original);
    /// Adopts built roots into a scene and runs their creation hooks, root after root.
    static void PlaceInScene(Scene& scene, std::vector<std::unique_ptr<GameObject>> roots);

private:
    friend class PrefabBuilder;
    static std::shared_ptr<PrefabPlan> CompileDocument(Json document, const std::string& file, bool scene,
                                                       const std::string& address, std::string& error);
    static void ApplyObject(GameObject& obj, const PrefabNode& node);
};

/// Loads a scene document ({"roots": [...]}) into `scene`: the whole tree first (objects, components, fields,
/// references), then Awake/OnEnable, parents first. Problems are logged one line each with `file` and the
/// object path; false only when the document is not a scene at all (also logged).
bool LoadSceneFromJson(Scene& scene, const Json& json, const std::string& file);

} // namespace eng
