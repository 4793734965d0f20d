#pragma once

// The component registry and the bodies of the field codecs. Include this where JSON is read or written: in
// the .cpp that registers a component or reads fields. Headers include engine/core/FieldCodec.h instead, so
// the JSON library reaches only the files that use it.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace eng {

/// What a field reader may ask of the prefab or scene being loaded (or of the object being copied).
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// The content file being read (for error lines).
    virtual const std::string& File() const = 0;
    /// Resolves an object reference once the whole tree exists, then calls `assign` with the object (null
    /// when nothing matches). References are a path inside the file ("." is the prefab's root, "A/B" a
    /// descendant; in a scene the first name is a root's), or {"path": "A/B", "index": k}; copies of live
    /// objects also use {"node": n} (inside the copy) and {"id": N} (a live object outside it). `assign`
    /// returns false when the object lacks what the field needs (the referenced component), which is
    /// reported as a dangling reference.
    virtual void DeferReference(const Json& ref, std::function<bool(GameObject*)> assign) = 0;
    /// Resolves an asset reference: an address (through ResolveAsset), or null for none. Copies of live
    /// objects override this to hand over the very same asset.
    virtual AssetPtr ResolveAssetReference(const Json& ref, std::string& error);
};

/// What a field writer may ask when an object is copied or saved.
class SaveContext {
public:
    virtual ~SaveContext() = default;
    /// A reference to the object: a path when it lies inside the tree being written, else its id.
    virtual Json ReferenceTo(const GameObject* target) = 0;
    /// A reference to an asset: its address by default (null for none).
    virtual Json ReferenceToAsset(const AssetPtr& asset);
};

// --- Bodies of the built-in template codecs ---------------------------------------------------------------

namespace detail {
/// Reads a whole number within [lo, hi] into `asSigned`, or into `asUnsigned` with `isUnsigned` set when it
/// lies above the signed range; false with `error` otherwise.
bool ReadWholeNumber(const Json& j, long long lo, unsigned long long hi, long long& asSigned,
                     unsigned long long& asUnsigned, bool& isUnsigned, std::string& error);
/// Reads a finite number whose magnitude is at most `max`; false with `error` otherwise.
bool ReadRealNumber(const Json& j, double max, double& out, std::string& error);
/// "A, B or C", for error lines.
std::string ListNames(const std::vector<const char*>& names);
} // namespace detail

template <class T>
bool FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>::Read(
    T& out, const Json& j, LoadContext&, std::string& error) {
    if constexpr (std::is_integral_v<T>) {
        long long s = 0;
        unsigned long long u = 0;
        bool isUnsigned = false;
        if (!detail::ReadWholeNumber(j, static_cast<long long>(std::numeric_limits<T>::lowest()),
                                     static_cast<unsigned long long>(std::numeric_limits<T>::max()), s, u,
                                     isUnsigned, error))
            return false;
        out = isUnsigned ? static_cast<T>(u) : static_cast<T>(s);
    } else {
        double d = 0;
        if (!detail::ReadRealNumber(j, static_cast<double>(std::numeric_limits<T>::max()), d, error))
            return false;
        out = static_cast<T>(d);
    }
    return true;
}

template <class T>
Json FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>::Write(
    const T& v, SaveContext&) {
    return v;
}

template <class T>
bool FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>>::Read(T& out, const Json& j, LoadContext& ctx,
                                                              std::string& error) {
    using U = std::underlying_type_t<T>;
    const auto* names = EnumNames<T>::Names();
    if (j.is_number()) {
        U raw{};
        if (!FieldCodec<U>::Read(raw, j, ctx, error))
            return false;
        if (!names)
            return out = static_cast<T>(raw), true;
        std::vector<const char*> known;
        for (auto& [value, name] : *names) {
            if (static_cast<U>(value) == raw)
                return out = value, true;
            known.push_back(name);
        }
        return error = "value " + std::to_string(raw) + " is not one of " + detail::ListNames(known), false;
    }
    if (j.is_string()) {
        if (names)
            for (auto& [value, name] : *names)
                if (j.template get_ref<const std::string&>() == name)
                    return out = value, true;
        return error = "unknown value \"" + j.template get<std::string>() + "\"", false;
    }
    return error = "expected a whole number or a name", false;
}

template <class T> Json FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>>::Write(const T& v, SaveContext&) {
    if (auto* names = EnumNames<T>::Names())
        for (auto& [value, name] : *names)
            if (value == v)
                return name;
    return static_cast<std::underlying_type_t<T>>(v);
}

template <class T>
bool FieldCodec<std::vector<T>>::Read(std::vector<T>& out, const Json& j, LoadContext& ctx,
                                      std::string& error) {
    if (!j.is_array())
        return error = "expected a list", false;
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        std::string inner;
        if (!FieldCodec<T>::Read(out[i], j[i], ctx, inner)) {
            error = "[" + std::to_string(i) + "]: " + inner;
            return false;
        }
    }
    return true;
}

template <class T> Json FieldCodec<std::vector<T>>::Write(const std::vector<T>& v, SaveContext& ctx) {
    Json a = Json::array();
    for (auto& e : v)
        a.push_back(FieldCodec<T>::Write(e, ctx));
    return a;
}

template <class T>
bool FieldCodec<Handle<T>>::Read(Handle<T>& out, const Json& j, LoadContext& ctx, std::string& error) {
    out = nullptr;
    if (j.is_null())
        return true;
    long long index = 0;
    if (j.is_object()) {
        if (auto it = j.find("index"); it != j.end()) {
            if (!it->is_number_integer() || it->get<long long>() < 0)
                return error = "expected \"index\" to be a whole number from 0", false;
            index = it->get<long long>();
        }
    } else if (!j.is_string()) {
        return error = "expected a path", false;
    }
    Handle<T>* target = &out;
    ctx.DeferReference(j, [target, index](GameObject* go) {
        if constexpr (std::is_same_v<T, GameObject>) {
            *target = go;
            return go != nullptr && index == 0;
        } else {
            T* found = nullptr;
            if (go) {
                long long k = 0;
                for (auto& c : go->components())
                    if (auto* t = dynamic_cast<T*>(c.get()); t && k++ == index) {
                        found = t;
                        break;
                    }
            }
            *target = found;
            return found != nullptr;
        }
    });
    return true;
}

template <class T> Json FieldCodec<Handle<T>>::Write(const Handle<T>& v, SaveContext& ctx) {
    T* t = v.Get();
    if (!t)
        return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return ctx.ReferenceTo(t);
    } else {
        GameObject* go = t->gameObject();
        if (!go)
            return nullptr;
        Json ref = ctx.ReferenceTo(go);
        long long k = 0;
        for (auto& c : go->components()) {
            if (c.get() == t)
                break;
            if (dynamic_cast<T*>(c.get()))
                ++k;
        }
        if (k > 0) {
            if (!ref.is_object())
                ref = Json{{"path", ref}};
            ref["index"] = k;
        }
        return ref;
    }
}
template <class T>
bool FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>::Read(
    std::shared_ptr<T>& out, const Json& j, LoadContext& ctx, std::string& error) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    std::string why;
    AssetPtr asset = ctx.ResolveAssetReference(j, why);
    std::string name = j.is_string() ? "asset \"" + j.get<std::string>() + "\"" : "asset";
    if (!asset)
        return error = name + ": " + why, false;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed)
        return error = name + " is not of the kind this field holds", false;
    out = std::move(typed);
    return true;
}

template <class T>
Json FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>::Write(
    const std::shared_ptr<T>& v, SaveContext& ctx) {
    return ctx.ReferenceToAsset(v);
}

// --- The registry ------------------------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    std::function<bool(void* owner, const Json&, LoadContext&, std::string& error)> read;
    std::function<Json(const void* owner, SaveContext&)> write;
};

/// A plain struct with declared fields, written as a JSON object (for lists of settings inside components).
template <class S> struct StructFields {
    static std::vector<FieldInfo>& Fields() {
        static std::vector<FieldInfo> fields;
        return fields;
    }
};

template <class S> bool StructCodec<S>::Read(S& out, const Json& j, LoadContext& ctx, std::string& error) {
    if (!j.is_object())
        return error = "expected an object", false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (auto& fi : StructFields<S>::Fields())
            if (fi.name == it.key())
                f = &fi;
        if (!f)
            return error = "unknown field \"" + it.key() + "\"", false;
        std::string inner;
        if (!f->read(&out, it.value(), ctx, inner))
            return error = it.key() + ": " + inner, false;
    }
    return true;
}

template <class S> Json StructCodec<S>::Write(const S& v, SaveContext& ctx) {
    Json o = Json::object();
    for (auto& f : StructFields<S>::Fields())
        o[f.name] = f.write(&v, ctx);
    return o;
}

template <class Owner, class M> FieldInfo MakeField(const char* name, M Owner::*member) {
    FieldInfo f;
    f.name = name;
    f.read = [member](void* owner, const Json& j, LoadContext& ctx, std::string& error) {
        return FieldCodec<M>::Read(static_cast<Owner*>(owner)->*member, j, ctx, error);
    };
    f.write = [member](const void* owner, SaveContext& ctx) {
        return FieldCodec<M>::Write(static_cast<const Owner*>(owner)->*member, ctx);
    };
    return f;
}

/// Declares a struct's fields once:
///     static const bool reg = eng::DeclareStruct<StageSlot>().Field("offset", &StageSlot::offset).Done();
/// and gives it a codec:
///     template <> struct eng::FieldCodec<StageSlot> : eng::StructCodec<StageSlot> {};
template <class S> class DeclareStruct {
public:
    template <class M> DeclareStruct& Field(const char* name, M S::*member) {
        StructFields<S>::Fields().push_back(MakeField<S>(name, member));
        return *this;
    }
    bool Done() { return true; }
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    /// Name of the registered base type whose fields this one inherits, or empty.
    std::string base;
};

/// Every component type that content files may name, with its fields.
class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    void Add(ComponentType type);
    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(std::type_index type) const;
    /// The registered type of a live component (its most derived registered class).
    const ComponentType* FindFor(const Component& c) const { return Find(std::type_index(typeid(c))); }
    std::vector<std::string> Names() const;
    /// A field of the type or of its registered bases.
    const FieldInfo* FindField(const ComponentType& type, const std::string& field) const;
    /// Every field of the type, bases first.
    std::vector<const FieldInfo*> AllFields(const ComponentType& type) const;

private:
    std::map<std::string, ComponentType> byName;
    std::map<std::type_index, std::string> byType;
};

/// Declares a component type once, in its .cpp:
///     static const bool registered = eng::RegisterComponent<SpriteRenderer>("SpriteRenderer")
///         .Base("Renderer")
///         .Field("color", &SpriteRenderer::color)
///         .Done();
/// `Base` inherits the fields of a registered base type. The JSON name of a field need not be the member's
/// name; "type" and "enabled" are taken by the content format itself.
template <class T> class RegisterComponent {
public:
    explicit RegisterComponent(const char* name) {
        type.name = name;
        type.type = std::type_index(typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    template <class M, class Owner> RegisterComponent& Field(const char* name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>, "field of another class");
        FieldInfo f;
        f.name = name;
        f.read = [member](void* owner, const Json& j, LoadContext& ctx, std::string& error) {
            T* self = static_cast<T*>(static_cast<Component*>(owner));
            M& field = static_cast<Owner*>(self)->*member;
            // A bad value keeps the field's default, so one typo never leaves a half-read value behind.
            if constexpr (std::is_copy_constructible_v<M> && std::is_copy_assignable_v<M>) {
                M saved = field;
                if (FieldCodec<M>::Read(field, j, ctx, error))
                    return true;
                field = std::move(saved);
                return false;
            } else {
                return FieldCodec<M>::Read(field, j, ctx, error);
            }
        };
        f.write = [member](const void* owner, SaveContext& ctx) {
            const T* self = static_cast<const T*>(static_cast<const Component*>(owner));
            return FieldCodec<M>::Write(static_cast<const Owner*>(self)->*member, ctx);
        };
        type.fields.push_back(std::move(f));
        return *this;
    }
    /// Inherits the fields of a registered base component type (looked up by name when fields are read,
    /// so registration order across files does not matter).
    RegisterComponent& Base(const char* baseName) {
        type.base = baseName;
        return *this;
    }
    bool Done() {
        ComponentRegistry::Get().Add(std::move(type));
        return true;
    }

private:
    ComponentType type;
};

} // namespace eng
