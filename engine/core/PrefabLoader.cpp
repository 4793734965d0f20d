/*
 * Compiles JSON documents into plans, builds detached object trees from plans, and copies live
 * trees. Compile has the Compiler turn a document into PrefabNode records, whose fields point into
 * the JSON the plan owns. Build walks the nodes with a PrefabBuilder, creates objects and
 * components, and resolves path references once the whole tree stands. Copy works between live
 * objects by writing each field to JSON and reading it back. Hooks run at the end, when
 * PlaceInScene or Instantiate has adopted the finished tree and wakes it.
 */
#include "engine/core/PrefabLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Loading.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace {

// Addresses of the prefabs being compiled on this thread, outermost first: a prefab that nests itself,
// directly or through others, would otherwise load for ever.
thread_local std::vector<std::string> compiling;

// Puts an address on the compiling stack for the length of one compile, and takes it off on an
// early return or exception too. A document without an address is not pushed: no nested prefab
// could name it, and it does not count towards the depth. pushed remembers which case applied, so
// the pop matches.
struct CompilingScope {
    bool pushed = false;
    explicit CompilingScope(const std::string& address) {
        if (!address.empty()) {
            compiling.push_back(address);
            pushed = true;
        }
    }
    ~CompilingScope() {
        if (pushed)
            compiling.pop_back();
    }
    CompilingScope(const CompilingScope&) = delete;
    CompilingScope& operator=(const CompilingScope&) = delete;
};

std::string Line(const std::string& file, const std::string& path, const std::string& what,
                 const std::string& reason) {
    std::string line = file;
    line += ": ";
    if (!path.empty()) {
        line += path;
        line += what.empty() ? "" : " > ";
    }
    line += what;
    line += ": ";
    line += reason;
    return line;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// A one-line rendering of a JSON value for error lines.
std::string Show(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 80)
        s = s.substr(0, 77) + "...";
    return s;
}

// Field values read while compiling (transform values) need a context; they hold no references.
class PlainContext final : public LoadContext {
public:
    explicit PlainContext(const std::string& f) : file(f) {}
    const std::string& File() const override { return file; }
    void DeferReference(const Json&, std::function<bool(GameObject*)>) override {}

private:
    const std::string& file;
};

const PrefabNode& RootOf(const Prefab& p) {
    return p.Plan().roots.front();
}

// Does the root object a node builds already carry a component of this exact type?
bool RootHasComponent(const PrefabNode& node, const ComponentType* type) {
    for (auto& c : node.components)
        if (c.type == type)
            return true;
    // A nested prefab may get the component from a prefab it nests in turn, so the search goes
    // down the chain of roots.
    return node.nested && RootHasComponent(RootOf(*node.nested), type);
}

std::string EffectiveName(const PrefabNode& node) {
    if (node.hasName || !node.nested)
        return node.name;
    return EffectiveName(RootOf(*node.nested));
}

// --- Compiling --------------------------------------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(PrefabPlan& p) : plan(p), plain(p.file) {}

    void Report(const std::string& path, const std::string& what, const std::string& reason) {
        ++plan.problems;
        Log::Error(Line(plan.file, path, what, reason));
    }

    // Fills out from one object's JSON. False means the object is dropped with all below it, which
    // happens for a value that is not an object or a nested prefab that cannot be used. Other
    // problems are reported and cost just the key, entry or child concerned, so out stays usable.
    bool Node(const Json& j, const std::string& parentPath, const std::string& slot, PrefabNode& out) {
        if (!j.is_object()) {
            Report(parentPath, slot, "expected an object");
            return false;
        }
        // The nested prefab is read before the other keys, whatever their order in the file: the
        // name, the kind of transform and the patching of components depend on it.
        if (auto it = j.find("prefab"); it != j.end() && !Nested(*it, parentPath, slot, out))
            return false;

        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string()) {
                out.name = it->get<std::string>();
                out.hasName = true;
            } else {
                Report(parentPath, slot + ".name", "expected a string");
            }
        }
        if (!out.hasName && !out.nested)
            out.name = "GameObject";
        std::string shown = EffectiveName(out);
        out.path = parentPath.empty() ? shown : parentPath + "/" + shown;
        // The kind of transform belongs to the nested root and cannot be changed from outside;
        // only an object without a nested prefab chooses it, by having a "rect" key.
        out.rect = out.nested ? RootOf(*out.nested).rect : j.contains("rect");

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "prefab" || key == "name")
                continue;
            if (key == "active") {
                if (v.is_boolean())
                    out.active = v.get<bool>();
                else
                    Report(out.path, key, "expected true or false");
            } else if (key == "tag") {
                if (v.is_string())
                    out.tag = v.get<std::string>();
                else
                    Report(out.path, key, "expected a string");
            } else if (key == "layer") {
                Layer(v, out);
            } else if (key == "transform") {
                if (out.rect)
                    Report(out.path, key,
                           out.nested ? "the prefab's root has a rect; set \"rect\" instead"
                                      : "an object has either \"transform\" or \"rect\", not both");
                else
                    Pose(v, out, "transform");
            } else if (key == "rect") {
                if (!out.rect)
                    Report(out.path, key,
                           "the prefab's root has a plain transform; set \"transform\" instead");
                else
                    Pose(v, out, "rect");
            } else if (key == "components") {
                Components(v, out);
            } else if (key == "children") {
                if (!v.is_array()) {
                    Report(out.path, key, "expected a list of objects");
                    continue;
                }
                out.children.reserve(v.size());
                for (size_t i = 0; i < v.size(); ++i) {
                    PrefabNode child;
                    const std::string childSlot = "children[" + std::to_string(i) + "]";
                    if (!Node(v[i], out.path, childSlot, child))
                        continue;
                    // The size test comes before the child is stored, so a refused child adds
                    // nothing to the object count or the nesting depth.
                    if (!Fits(out.objects, child, out.path, childSlot))
                        continue;
                    out.nesting = std::max(out.nesting, child.nesting);
                    out.children.push_back(std::move(child));
                }
            } else {
                Report(out.path, key, "unknown key");
            }
        }
        return true;
    }

    /// Adds a node's objects to `total` unless that takes one build past the cap (then reported).
    bool Fits(size_t& total, const PrefabNode& node, const std::string& path, const std::string& slot) {
        // Were the cap 10 and the total 8, a node of 2 objects would fit and one of 3 would not. A
        // refused node leaves total as it was, so a smaller sibling after it may still fit.
        if (total + node.objects > kMaxObjectsPerBuild) {
            Report(path, slot,
                   "one build would make more than " + std::to_string(kMaxObjectsPerBuild) +
                       " objects; this one (" + std::to_string(node.objects) + " objects) is left out");
            return false;
        }
        total += node.objects;
        return true;
    }

private:
    // Looks up the prefab an object is based on and stores it with its object count and depth. The
    // checks come before out is written, so a refused prefab leaves it unchanged.
    bool Nested(const Json& v, const std::string& parentPath, const std::string& slot, PrefabNode& out) {
        if (!v.is_string()) {
            Report(parentPath, slot + ".prefab", "expected a prefab address");
            return false;
        }
        std::string address = v.get<std::string>();
        // This test must precede ResolveAsset, since that call may load and compile the prefab,
        // which would come back here without end.
        if (std::find(compiling.begin(), compiling.end(), address) != compiling.end()) {
            Report(parentPath, slot, "prefab " + Quoted(address) + " contains itself");
            return false;
        }
        if (compiling.size() >= kMaxPrefabNesting) {
            Report(parentPath, slot, "prefabs nest deeper than " + std::to_string(kMaxPrefabNesting));
            return false;
        }
        std::string why;
        AssetPtr asset = ResolveAsset(address, why);
        if (!asset) {
            Report(parentPath, slot, "prefab " + Quoted(address) + ": " + why);
            return false;
        }
        auto prefab = std::dynamic_pointer_cast<const Prefab>(asset);
        if (!prefab) {
            Report(parentPath, slot, Quoted(address) + " is not a prefab");
            return false;
        }
        const PrefabNode& root = RootOf(*prefab);
        // compiling only shows the prefabs above this one; the depth below it is known once it is
        // resolved. A root with nesting 2 makes this object 3.
        if (root.nesting + 1 > kMaxPrefabNesting) {
            Report(parentPath, slot,
                   "prefab " + Quoted(address) + ": prefabs nest deeper than " +
                       std::to_string(kMaxPrefabNesting));
            return false;
        }
        out.objects = root.objects;
        out.nesting = root.nesting + 1;
        out.nested = std::move(prefab);
        return true;
    }

    void Layer(const Json& v, PrefabNode& out) {
        if (v.is_string()) {
            int layer = Layers::NameToLayer(v.get<std::string>());
            if (layer < 0)
                Report(out.path, "layer", "unknown layer " + Quoted(v.get<std::string>()));
            else
                out.layer = layer;
        } else if (v.is_number_integer()) {
            // Read as long long, so that a number too big for int is refused by the range test and
            // not cut to a valid layer first.
            long long layer = v.get<long long>();
            if (layer < 0 || layer >= Layers::kCount)
                Report(out.path, "layer", "layer " + std::to_string(layer) + " is outside 0..31");
            else
                out.layer = static_cast<int>(layer);
        } else {
            Report(out.path, "layer", "expected a layer name or number");
        }
    }

    template <class T>
    void Value(const Json& v, std::optional<T>& slot, const std::string& path, const std::string& what) {
        // Reads into a local first, so a failed read leaves the optional as it was, and an empty
        // optional means the object keeps the value it has.
        T value{};
        std::string error;
        if (FieldCodec<T>::Read(value, v, plain, error))
            slot = value;
        else
            Report(path, what, error);
    }

    // Serves both "transform" and "rect". Rotation and scale are common to the two, position is
    // for the plain one alone, and the anchors, pivot, sizeDelta and anchoredPosition are for the
    // rect; a key of the other kind ends up as unknown.
    void Pose(const Json& v, PrefabNode& out, const char* key) {
        const std::string k = key;
        if (!v.is_object()) {
            Report(out.path, k, "expected an object");
            return;
        }
        bool rect = k == "rect";
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& name = it.key();
            const std::string what = k + "." + name;
            if (name == "position" && !rect)
                Value(it.value(), out.position, out.path, what);
            else if (name == "rotation")
                Value(it.value(), out.rotation, out.path, what);
            else if (name == "scale")
                Value(it.value(), out.scale, out.path, what);
            else if (rect && name == "anchorMin")
                Value(it.value(), out.anchorMin, out.path, what);
            else if (rect && name == "anchorMax")
                Value(it.value(), out.anchorMax, out.path, what);
            else if (rect && name == "pivot")
                Value(it.value(), out.pivot, out.path, what);
            else if (rect && name == "sizeDelta")
                Value(it.value(), out.sizeDelta, out.path, what);
            else if (rect && name == "anchoredPosition")
                Value(it.value(), out.anchoredPosition, out.path, what);
            else
                Report(out.path, what, "unknown key");
        }
    }

    void Components(const Json& v, PrefabNode& out) {
        if (!v.is_array()) {
            Report(out.path, "components", "expected a list of components");
            return;
        }
        const ComponentRegistry& registry = ComponentRegistry::Get();
        out.components.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& c = v[i];
            const std::string slot = "components[" + std::to_string(i) + "]";
            if (!c.is_object()) {
                Report(out.path, slot, "expected an object");
                continue;
            }
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) {
                Report(out.path, slot, "expected \"type\" naming a component type");
                continue;
            }
            const std::string typeName = typeIt->get<std::string>();
            if (typeName == "Transform" || typeName == "RectTransform") {
                Report(out.path, typeName,
                       "the transform is set with \"transform\" or \"rect\", not as a component");
                continue;
            }
            const ComponentType* type = registry.Find(typeName);
            if (!type) {
                Report(out.path, typeName, "unknown component type");
                continue;
            }
            if (!type->create) {
                Report(out.path, typeName, "this component type can't be created from content");
                continue;
            }
            PrefabNode::Comp comp;
            comp.type = type;
            // A component the nested root already has is patched, not added a second time: the
            // entry changes the fields it names, and the others keep the nested prefab's values.
            comp.patch = out.nested && RootHasComponent(RootOf(*out.nested), type);
            comp.fields.reserve(c.size());
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type")
                    continue;
                if (key == "enabled") {
                    if (it->is_boolean())
                        comp.enabled = it->get<bool>();
                    else
                        Report(out.path, typeName + ".enabled", "expected true or false");
                    continue;
                }
                const FieldInfo* field = registry.FindField(*type, key);
                if (!field) {
                    Report(out.path, typeName + "." + key, "unknown field");
                    continue;
                }
                // Stores a pointer to the value inside the plan's document, not a copy, so the
                // document must not be changed or moved once compiling has begun.
                comp.fields.push_back(PrefabNode::Field{field, &it.value(), key, false});
            }
            out.components.push_back(std::move(comp));
        }
    }

    PrefabPlan& plan;
    PlainContext plain;
};

// --- Building ---------------------------------------------------------------------------------------------

GameObject* ChildNamed(GameObject* parent, const std::string& name, int& matches) {
    // Takes the first match but counts on to the end, so the caller can warn about an ambiguous
    // name.
    GameObject* found = nullptr;
    matches = 0;
    for (auto& child : parent->children())
        if (child->name == name) {
            if (!found)
                found = child.get();
            ++matches;
        }
    return found;
}

// Splits at slashes and drops empty parts and single dots: a//./b gives a and b, while "." gives
// nothing, which in a prefab means the root. Two dots have no special meaning and count as a name.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".")
            out.push_back(std::move(part));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

// A reference that a field asked for, kept until the tree is complete. The three pointers lead
// into the plan and serve the log lines.
struct Pending {
    Json ref;
    std::function<bool(GameObject*)> assign;
    const PrefabNode* node;
    const PrefabNode::Comp* comp;
    const PrefabNode::Field* field;
};

} // namespace

// Builds the objects of one plan. Reading a field may call DeferReference, which files the request
// under the node, component and field being read at that moment; Resolve works the list off
// afterwards. With report off this class logs nothing, and a failed field or reference is passed
// over in silence.
class PrefabBuilder final : public LoadContext {
public:
    PrefabBuilder(const PrefabPlan& p, bool r) : plan(p), report(r) {}

    const std::string& File() const override { return plan.file; }

    void DeferReference(const Json& ref, std::function<bool(GameObject*)> assign) override {
        pending.push_back(Pending{ref, std::move(assign), curNode, curComp, curField});
    }

    std::unique_ptr<GameObject> BuildNode(const PrefabNode& n);
    void Resolve(const std::vector<GameObject*>& roots);

private:
    void Report(const std::string& path, const std::string& what, const std::string& reason) const {
        // The plan is const here, but its problem count can still go up, so that a trial build
        // adds to what compiling found.
        ++plan.problems;
        Log::Error(Line(plan.file, path, what, reason));
    }
    GameObject* Find(const Pending& p, const std::vector<GameObject*>& roots, std::string& why) const;

    const PrefabPlan& plan;
    bool report;
    std::vector<Pending> pending;
    const PrefabNode* curNode = nullptr;
    const PrefabNode::Comp* curComp = nullptr;
    const PrefabNode::Field* curField = nullptr;
};

std::unique_ptr<GameObject> PrefabBuilder::BuildNode(const PrefabNode& n) {
    std::unique_ptr<GameObject> obj;
    if (n.nested) {
        // The nested prefab is built by a builder of its own, so its references are resolved
        // within its own tree before the outer file adds children. It is built quietly because a
        // prefab's problems are logged when it loads itself.
        auto roots = PrefabLoader::Build(n.nested->Plan(), false);
        obj = std::move(roots.front());
        if (n.hasName)
            obj->name = n.name;
    } else {
        obj = GameObject::CreateDetached(n.name, n.rect);
    }
    // Object values go on after the nested build, so the outer file's settings win over the nested
    // prefab's.
    PrefabLoader::ApplyObject(*obj, n);

    for (const auto& comp : n.components) {
        Component* c = nullptr;
        if (comp.patch)
            for (auto& existing : obj->components())
                if (std::type_index(typeid(*existing)) == comp.type->type) {
                    c = existing.get();
                    break;
                }
        // Also taken when the component to patch is absent, for instance because its creation
        // failed in the nested build.
        if (!c) {
            std::unique_ptr<Component> made;
            try {
                made = comp.type->create();
            } catch (const std::exception& e) {
                if (report)
                    Report(n.path, comp.type->name, std::string("could not be created: ") + e.what());
            }
            if (!made)
                continue;
            c = obj->AttachComponent(std::move(made), false);
        }
        // The object is outside the hierarchy while it is built, so this runs no hooks.
        if (comp.enabled)
            c->SetEnabled(*comp.enabled);
        curNode = &n;
        curComp = &comp;
        for (const auto& field : comp.fields) {
            // A reporting build marked this field, so later builds pass over it and do not fail at
            // it again.
            if (field.bad)
                continue;
            curField = &field;
            // Remembers the length of the list: if a read adds two references to four and then
            // fails, the list is cut back to four.
            size_t mark = pending.size();
            std::string error;
            bool ok = false;
            try {
                ok = field.info->read(static_cast<void*>(c), *field.value, *this, error);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (ok)
                continue;
            // The field kept its default; drop whatever references the failed read had asked for.
            pending.resize(mark);
            if (report) {
                field.bad = true;
                Report(n.path, comp.type->name + "." + field.name, error);
            }
        }
        curField = nullptr;
    }
    // Children come last, when curNode and its companions are no longer needed here, since the
    // recursive call overwrites them.
    for (const auto& child : n.children)
        obj->AddChildDetached(BuildNode(child));
    return obj;
}

// Turns a reference from the file into an object of the tree, or gives null with why set. A path
// is a string, or an object with a string under "path". In a prefab, Body/Arm means child Arm of
// the root's child Body; in a scene the same text means child Arm of the root object Body.
GameObject* PrefabBuilder::Find(const Pending& p, const std::vector<GameObject*>& roots,
                                std::string& why) const {
    const Json& ref = p.ref;
    std::string path;
    if (ref.is_string()) {
        path = ref.get<std::string>();
    } else if (ref.is_object() && ref.contains("path") && ref["path"].is_string()) {
        path = ref["path"].get<std::string>();
    } else if (ref.is_object() && (ref.contains("id") || ref.contains("node"))) {
        why = "object ids only work between live objects, not in files";
        return nullptr;
    } else {
        why = "expected a path";
        return nullptr;
    }
    std::vector<std::string> segments = Segments(path);
    GameObject* cur = nullptr;
    size_t first = 0;
    if (plan.scene) {
        if (segments.empty()) {
            why = "a path in a scene starts with a root object's name";
            return nullptr;
        }
        for (GameObject* r : roots)
            if (r->name == segments[0]) {
                cur = r;
                break;
            }
        if (!cur) {
            why = "no root object named " + Quoted(segments[0]);
            return nullptr;
        }
        first = 1;
    } else {
        // The text is tested, not the segments: "." has no segments either, but is a valid way to
        // name the root.
        if (path.empty()) {
            why = "empty path (use null for none, \".\" for the root)";
            return nullptr;
        }
        cur = roots.front();
    }
    for (size_t i = first; i < segments.size(); ++i) {
        int matches = 0;
        GameObject* next = ChildNamed(cur, segments[i], matches);
        if (!next) {
            why = "no child " + Quoted(segments[i]) + " under " + Quoted(cur->name);
            return nullptr;
        }
        // Ambiguity is a warning and does not raise the plan's problem count, as the path still
        // leads to an object.
        if (matches > 1 && report)
            Log::Warning(Line(plan.file, p.node->path, p.comp->type->name + "." + p.field->name,
                              "reference " + Quoted(path) + " is ambiguous: " + std::to_string(matches) +
                                  " children of " + Quoted(cur->name) + " are named " + Quoted(segments[i]) +
                                  "; the first is taken"));
        cur = next;
    }
    return cur;
}

// Runs after the last node is built, because a path may lead to an object further down the file
// than the field that holds it. assign is called for a null target too, and its answer decides
// whether the reference counts as dangling.
void PrefabBuilder::Resolve(const std::vector<GameObject*>& roots) {
    for (auto& p : pending) {
        std::string why;
        GameObject* target = Find(p, roots, why);
        bool ok = false;
        try {
            ok = p.assign(target);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (ok || !report)
            continue;
        if (why.empty())
            why = target ? "the object has no component of the kind this field needs" : "no such object";
        Report(p.node->path, p.comp->type->name + "." + p.field->name,
               "dangling reference " + Show(p.ref) + ": " + why);
    }
    pending.clear();
}

// --- PrefabLoader -----------------------------------------------------------------------------------------

std::string PrefabLoader::DisplayName(const std::filesystem::path& path) {
    // Shortens a path for messages: a file under the working directory is shown relative to it,
    // with forward slashes. The comparison is by text alone, so links are not followed. From
    // /game, the file /tmp/a.json would become ../tmp/a.json; a path that leaves the directory
    // like this is shown as it was given.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec)
        return path.generic_string();
    std::filesystem::path abs = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec)
        return path.generic_string();
    std::filesystem::path rel = abs.lexically_relative(cwd);
    if (rel.empty() || *rel.begin() == "..")
        return path.generic_string();
    return rel.generic_string();
}

bool PrefabLoader::ParseJson(std::string_view text, const std::string& file, Json& out, std::string& error) {
    if (ParseContentJson(text, out, error))
        return true;
    error = file + ": " + error;
    return false;
}

// An empty file opens and reads without an error and is refused by the parser instead; binary mode
// hands the bytes over unchanged.
bool PrefabLoader::ReadJsonFile(const std::filesystem::path& path, const std::string& file, Json& out,
                                std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = file + ": cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = file + ": cannot read the file";
        return false;
    }
    return ParseJson(std::move(text).str(), file, out, error);
}

std::shared_ptr<PrefabPlan> PrefabLoader::Compile(Json document, const std::string& file, bool scene,
                                                  const std::string& address, std::string& error) {
    LoadingScope loading;
    // The compiler checks each value's type before reading it; this is the loader's edge all the same.
    try {
        return CompileDocument(std::move(document), file, scene, address, error);
    } catch (const std::exception& e) {
        error = file + ": " + e.what();
        return nullptr;
    }
}

std::shared_ptr<PrefabPlan> PrefabLoader::CompileDocument(Json document, const std::string& file, bool scene,
                                                          const std::string& address, std::string& error) {
    auto plan = std::make_shared<PrefabPlan>();
    plan->file = file;
    plan->scene = scene;
    // The document goes into its final place first, because the compiled fields keep pointers into
    // it. The plan owns both, so they live equally long.
    plan->document = std::move(document);
    const Json& doc = plan->document;
    CompilingScope scope(address);
    Compiler compiler(*plan);

    if (!doc.is_object()) {
        error = file + ": expected an object";
        return nullptr;
    }
    // A scene lists its objects under "roots". A scene file without that key is read further down
    // as a single object, just like a prefab.
    if (scene && doc.contains("roots")) {
        const Json& roots = doc["roots"];
        if (!roots.is_array()) {
            error = file + ": expected \"roots\" to be a list of objects";
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "roots")
                compiler.Report("", it.key(), "unknown key");
        plan->roots.reserve(roots.size());
        size_t total = 0;
        for (size_t i = 0; i < roots.size(); ++i) {
            PrefabNode node;
            const std::string slot = "roots[" + std::to_string(i) + "]";
            // A bad root is left out and the others still load; total runs over all roots, so the
            // cap holds for the scene as a whole.
            if (compiler.Node(roots[i], "", slot, node) && compiler.Fits(total, node, "", slot))
                plan->roots.push_back(std::move(node));
        }
        return plan;
    }
    if (!scene && doc.contains("roots")) {
        error = file + ": a prefab has one root object, but this file has \"roots\" like a scene";
        return nullptr;
    }
    PrefabNode root;
    // doc is an object here, so a failure can only come from its "prefab" key, and Node has
    // already logged the cause.
    if (!compiler.Node(doc, "", "", root)) {
        error = file + ": the root object could not be read (see the line above)";
        return nullptr;
    }
    plan->roots.push_back(std::move(root));
    return plan;
}

// Writes only the values the file set. For an object based on a nested prefab, the rest keep what
// that prefab gave them; a new object keeps its defaults.
void PrefabLoader::ApplyObject(GameObject& obj, const PrefabNode& n) {
    if (n.active)
        obj.isActiveSelf = *n.active;
    if (n.tag)
        obj.tag = *n.tag;
    if (n.layer)
        obj.layer = *n.layer;
    Transform* t = obj.transform();
    if (n.position)
        t->SetLocalPosition(*n.position);
    if (n.rotation)
        t->SetLocalRotation(*n.rotation);
    if (n.scale)
        t->SetLocalScale(*n.scale);
    if (RectTransform* rt = n.rect ? obj.rectTransform() : nullptr) {
        if (n.anchorMin)
            rt->anchorMin = *n.anchorMin;
        if (n.anchorMax)
            rt->anchorMax = *n.anchorMax;
        if (n.pivot)
            rt->pivot = *n.pivot;
        if (n.sizeDelta)
            rt->sizeDelta = *n.sizeDelta;
        if (n.anchoredPosition)
            rt->anchoredPosition = *n.anchoredPosition;
    }
}

// The tree is thrown away at once; what remains is the log, the problem count and the marks on
// fields that failed to read. Later builds of the same plan rely on those marks to skip the
// fields.
void PrefabLoader::Validate(const PrefabPlan& plan) {
    LoadingScope loading;
    Build(plan, true);
}

std::vector<std::unique_ptr<GameObject>> PrefabLoader::Build(const PrefabPlan& plan, bool report) {
    PrefabBuilder builder(plan, report);
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<GameObject*> raw;
    roots.reserve(plan.roots.size());
    raw.reserve(plan.roots.size());
    for (const auto& node : plan.roots) {
        roots.push_back(builder.BuildNode(node));
        // raw lists the same roots without owning them, for the path search. The objects stay
        // where they are when their owners move, so the pointers remain good.
        raw.push_back(roots.back().get());
    }
    builder.Resolve(raw);
    return roots;
}

// Adopts all roots before it wakes the first, so a hook can already reach the others in the scene.
// A hook can also destroy a root still waiting; its handle then reads null and it is passed over.
void PrefabLoader::PlaceInScene(Scene& scene, std::vector<std::unique_ptr<GameObject>> roots) {
    std::vector<Handle<GameObject>> placed;
    placed.reserve(roots.size());
    for (auto& root : roots)
        placed.emplace_back(GameObject::Adopt(std::move(root), nullptr, &scene));
    World& world = World::Get();
    for (auto& h : placed)
        if (GameObject* g = h.Get())
            world.WakeTree(g);
}

// --- Copying live objects ---------------------------------------------------------------------------------

namespace {

// Plays both ends of a copy: as SaveContext it turns references into small JSON tokens, as
// LoadContext it turns the tokens back. A "node" number stands for an object inside the copied
// tree and leads to its copy; an "id" stands for an object outside and leads to that same object;
// an "asset" number picks from the list of assets kept here. The node and asset numbers hold for
// this instance alone.
class Copier final : public LoadContext, public SaveContext {
public:
    const std::string& File() const override { return file; }

    Json ReferenceTo(const GameObject* target) override {
        if (!target)
            return nullptr;
        if (auto it = index.find(target); it != index.end())
            return Json{{"node", it->second}};
        return Json{{"id", target->InstanceId()}};
    }
    Json ReferenceToAsset(const AssetPtr& asset) override {
        if (!asset)
            return nullptr;
        assets.push_back(asset);
        return Json{{"asset", assets.size() - 1}};
    }
    AssetPtr ResolveAssetReference(const Json& ref, std::string& error) override {
        if (ref.is_object() && ref.contains("asset")) {
            size_t k = ref["asset"].get<size_t>();
            if (k < assets.size())
                return assets[k];
            error = "lost asset";
            return nullptr;
        }
        return LoadContext::ResolveAssetReference(ref, error);
    }
    void DeferReference(const Json& ref, std::function<bool(GameObject*)> assign) override {
        pending.push_back({ref, std::move(assign)});
    }

    void Resolve() {
        for (auto& [ref, assign] : pending) {
            GameObject* target = nullptr;
            if (ref.is_object() && ref.contains("node")) {
                size_t k = ref["node"].get<size_t>();
                if (k < copies.size())
                    target = copies[k];
            } else if (ref.is_object() && ref.contains("id")) {
                // The id has the generation in its upper half and the slot in the lower:
                // 0x300000007 is slot 7, generation 3. An object destroyed since then gives null.
                auto id = ref["id"].get<std::uint64_t>();
                Object* o = Object::Resolve(static_cast<std::uint32_t>(id & 0xffffffffu),
                                            static_cast<std::uint32_t>(id >> 32));
                target = dynamic_cast<GameObject*>(o);
            }
            assign(target);
        }
        pending.clear();
    }

    std::string file = "(copy)";
    std::unordered_map<const GameObject*, size_t> index;
    std::vector<GameObject*> copies;
    std::vector<AssetPtr> assets;
    std::vector<std::pair<Json, std::function<bool(GameObject*)>>> pending;
};

// Lists a parent before its children, which Copy relies on to find a parent's copy already made.
void PreOrder(const GameObject& g, std::vector<const GameObject*>& out) {
    out.push_back(&g);
    for (auto& child : g.children())
        PreOrder(*child, out);
}

} // namespace

// Works in two passes and a finish. The first makes the bare objects with their pose and numbers
// them, the second adds the components field by field, and then the references are filled in. The
// original is not touched, and the result is detached, so it still has to be adopted and woken.
std::unique_ptr<GameObject> PrefabLoader::Copy(const GameObject& original) {
    Copier copier;
    std::vector<const GameObject*> order;
    PreOrder(original, order);
    for (size_t i = 0; i < order.size(); ++i)
        copier.index[order[i]] = i;
    copier.copies.resize(order.size());

    std::unique_ptr<GameObject> root;
    for (size_t i = 0; i < order.size(); ++i) {
        const GameObject& src = *order[i];
        const Transform* st = src.transform();
        const RectTransform* srect = src.rectTransform();
        auto obj = GameObject::CreateDetached(src.name, srect != nullptr);
        obj->isActiveSelf = src.isActiveSelf;
        obj->tag = src.tag;
        obj->layer = src.layer;
        Transform* t = obj->transform();
        t->SetLocalPosition(st->localPosition());
        t->SetLocalRotation(st->localRotation());
        t->SetLocalScale(st->localScale());
        if (srect) {
            RectTransform* rt = obj->rectTransform();
            rt->anchorMin = srect->anchorMin;
            rt->anchorMax = srect->anchorMax;
            rt->pivot = srect->pivot;
            rt->sizeDelta = srect->sizeDelta;
            rt->anchoredPosition = srect->anchoredPosition;
        }
        copier.copies[i] = obj.get();
        // The first object is the original itself, whose own parent is not part of the copy. For
        // the others the parent came earlier in order, so its copy exists.
        if (i == 0)
            root = std::move(obj);
        else
            copier.copies[copier.index.at(src.parent)]->AddChildDetached(std::move(obj));
    }

    const ComponentRegistry& registry = ComponentRegistry::Get();
    std::set<std::type_index> warned;
    for (size_t i = 0; i < order.size(); ++i) {
        const GameObject& src = *order[i];
        GameObject* dst = copier.copies[i];
        for (auto& owned : src.components()) {
            const Component* c = owned.get();
            if (c == src.transform())
                continue;
            const ComponentType* type = registry.FindFor(*c);
            if (!type || !type->create) {
                if (warned.insert(std::type_index(typeid(*c))).second)
                    Log::Warning("Instantiate: '" + src.name +
                                 "' has a component of a type that isn't registered (" + typeid(*c).name() +
                                 "); the copy of '" + original.name + "' lacks it");
                continue;
            }
            Component* copy = dst->AttachComponent(type->create(), false);
            copy->SetEnabled(c->enabled());
            for (const FieldInfo* f : registry.AllFields(*type)) {
                size_t mark = copier.pending.size();
                std::string error;
                bool ok = false;
                try {
                    Json value = f->write(static_cast<const void*>(c), copier);
                    ok = f->read(static_cast<void*>(copy), value, copier, error);
                } catch (const std::exception& e) {
                    error = e.what();
                }
                if (ok)
                    continue;
                copier.pending.resize(mark);
                Log::Error("Instantiate: '" + src.name + "' > " + type->name + "." + f->name +
                           ": the copy keeps the default: " + error);
            }
        }
    }
    // Waits for the last component, since a reference may want a component that is attached later
    // in the tree.
    copier.Resolve();
    return root;
}

// --- Entry points -----------------------------------------------------------------------------------------

namespace {

GameObject* Wake(GameObject* go) {
    Handle<GameObject> h(go);
    World::Get().WakeTree(go);
    return h.Get();
}

} // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Log::Error("Instantiate: the original object is null");
        return nullptr;
    }
    GameObject* go = GameObject::Adopt(PrefabLoader::Copy(*original), parent);
    if (worldPositionStays && go->parentObject()) {
        const Transform* o = original->transform();
        Transform* t = go->transform();
        Vec2 worldScale = o->lossyScale();
        Vec2 ps = go->parentObject()->transform()->lossyScale();
        // The pose has to be set after Adopt, since the same world position is a different local
        // one under the new parent.
        t->SetPosition(o->position());
        t->SetRotation(o->rotation());
        // Local scale is the world scale divided by the parent's: a world scale of 4 under a
        // parent of 2 gives 2. For a parent scale of 0 the world scale is taken as it is, which
        // avoids the division.
        t->SetLocalScale(
            {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y});
    }
    return Wake(go);
}

GameObject* Instantiate(const GameObject* original, Vec2 position, float rotation, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate: the original object is null");
        return nullptr;
    }
    GameObject* go = GameObject::Adopt(PrefabLoader::Copy(*original), parent);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
    return Wake(go);
}

// json is copied into a plan of its own, and the caller's is left alone. Nothing is put into the
// scene until compiling has succeeded, so a refused document leaves it as it was. There is no
// separate trial build as for prefabs: the one build reports, since the plan is used just once and
// dropped on return.
bool LoadSceneFromJson(Scene& scene, const Json& json, const std::string& file) {
    std::string error;
    auto plan = PrefabLoader::Compile(json, file, true, {}, error);
    if (!plan) {
        Log::Error(error);
        return false;
    }
    PrefabLoader::PlaceInScene(scene, PrefabLoader::Build(*plan, true));
    return true;
}

} // namespace eng
