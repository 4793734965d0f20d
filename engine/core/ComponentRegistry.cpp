#include "engine/core/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace eng {

AssetPtr LoadContext::ResolveAssetReference(const Json& ref, std::string& error) {
    if (ref.is_null())
        return nullptr;
    if (!ref.is_string()) {
        error = "expected an address";
        return nullptr;
    }
    return ResolveAsset(ref.get<std::string>(), error);
}

Json SaveContext::ReferenceToAsset(const AssetPtr& asset) {
    if (!asset)
        return nullptr;
    return asset->address;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry* registry = new ComponentRegistry();
    return *registry;
}

void ComponentRegistry::Add(ComponentType type) {
    if (byName.count(type.name)) {
        Log::Warning("Component type '" + type.name + "' registered twice; keeping the first");
        return;
    }
    for (auto& f : type.fields)
        if (f.name == "type" || f.name == "enabled")
            Log::Warning("Component type '" + type.name + "' declares a field named '" + f.name +
                         "', a key content files use for themselves, so files cannot set it; register "
                         "it under another name (the JSON name need not be the member's)");
    byType[type.type] = type.name;
    std::string name = type.name;
    byName.emplace(name, std::move(type));
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : Find(it->second);
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, t] : byName)
        out.push_back(name);
    return out;
}

const FieldInfo* ComponentRegistry::FindField(const ComponentType& type, const std::string& field) const {
    const ComponentType* t = &type;
    for (int depth = 0; t && depth < 16; ++depth) {
        for (auto& f : t->fields)
            if (f.name == field)
                return &f;
        t = t->base.empty() ? nullptr : Find(t->base);
    }
    return nullptr;
}

std::vector<const FieldInfo*> ComponentRegistry::AllFields(const ComponentType& type) const {
    std::vector<const ComponentType*> chain;
    for (const ComponentType* t = &type; t && chain.size() < 16;
         t = t->base.empty() ? nullptr : Find(t->base))
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields)
            out.push_back(&f);
    return out;
}

} // namespace eng
