/*
 * Turns JSON values into field values and back, and keeps the table of component types that names
 * those fields. The codecs here cover the concrete value types and share the number readers in
 * detail with the template codecs of the header; a Read reports failure through its return value
 * and error text. Types enter the table through Add and are found by name or by C++ type. A base
 * is stored only as a name and looked up on each field query, so it may be registered after the
 * types that inherit from it.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

#include <cmath>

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

// --- Built-in codecs ---------------------------------------------------------------------------------------

namespace detail {

// Only one output is written, and isUnsigned tells which. For a field with the range 0 to 255, 256
// fails against hi, -1 takes the signed path and fails against lo, and 3.0 is refused because JSON
// holds it as a floating-point number.
bool ReadWholeNumber(const Json& j, long long lo, unsigned long long hi, long long& asSigned,
                     unsigned long long& asUnsigned, bool& isUnsigned, std::string& error) {
    if (!j.is_number())
        return error = "expected a number", false;
    if (!j.is_number_integer())
        return error = "expected a whole number", false;
    isUnsigned = false;
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > hi)
            return error = "number out of range", false;
        // 9223372036854775808 is one above the signed maximum, so it has to travel in asUnsigned.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            isUnsigned = true;
            asUnsigned = u;
        } else {
            asSigned = static_cast<long long>(u);
        }
        return true;
    }
    auto v = j.get<long long>();
    // A Json made from a signed C++ integer is stored as signed even when positive, so hi is
    // tested here too. The v > 0 guard comes first because a negative value cast to unsigned would
    // look huge.
    if (v < lo || (v > 0 && static_cast<unsigned long long>(v) > hi))
        return error = "number out of range", false;
    asSigned = v;
    return true;
}

bool ReadRealNumber(const Json& j, double max, double& out, std::string& error) {
    if (!j.is_number())
        return error = "expected a number", false;
    double d = j.get<double>();
    // The test comes before any narrowing: converting a double beyond the float range, such as
    // 1e39, to float is undefined.
    if (!std::isfinite(d) || std::fabs(d) > max)
        return error = "number out of range", false;
    out = d;
    return true;
}

std::string ListNames(const std::vector<const char*>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 adds a comma and i = 2, the last, adds " or "; a single name
        // gets no separator.
        if (i > 0)
            out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

} // namespace detail

namespace {
// A channel or coordinate of a float value.
bool ReadFloat(const Json& j, float& out) {
    double d = 0;
    std::string ignored;
    if (!detail::ReadRealNumber(j, std::numeric_limits<float>::max(), d, ignored))
        return false;
    out = static_cast<float>(d);
    return true;
}
} // namespace

bool FieldCodec<bool>::Read(bool& out, const Json& j, LoadContext&, std::string& error) {
    if (!j.is_boolean())
        return error = "expected true or false", false;
    out = j.get<bool>();
    return true;
}
Json FieldCodec<bool>::Write(const bool& v, SaveContext&) {
    return v;
}

bool FieldCodec<std::string>::Read(std::string& out, const Json& j, LoadContext&, std::string& error) {
    if (!j.is_string())
        return error = "expected a string", false;
    out = j.get<std::string>();
    return true;
}
Json FieldCodec<std::string>::Write(const std::string& v, SaveContext&) {
    return v;
}

bool FieldCodec<Vec2>::Read(Vec2& out, const Json& j, LoadContext&, std::string& error) {
    // Both coordinates are read into a local, so a bad second one leaves out unchanged.
    Vec2 v;
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        return error = "expected [x, y]", false;
    if (!ReadFloat(j[0], v.x) || !ReadFloat(j[1], v.y))
        return error = "number out of range", false;
    out = v;
    return true;
}
Json FieldCodec<Vec2>::Write(const Vec2& v, SaveContext&) {
    return Json::array({v.x, v.y});
}

bool FieldCodec<Color>::Read(Color& out, const Json& j, LoadContext&, std::string& error) {
    if (j.is_string()) {
        if (!Color::FromHex(j.get<std::string>().c_str(), out))
            return error = "expected \"#RRGGBB[AA]\"", false;
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so [1, 0, 0] reads as opaque red.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number())
                return error = "expected colour channels as numbers", false;
            if (!ReadFloat(j[i], c[i]))
                return error = "number out of range", false;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return error = "expected a colour", false;
}
Json FieldCodec<Color>::Write(const Color& v, SaveContext&) {
    return Json::array({v.r, v.g, v.b, v.a});
}

bool FieldCodec<Rect>::Read(Rect& out, const Json& j, LoadContext&, std::string& error) {
    if (!j.is_array() || j.size() != 4)
        return error = "expected [x, y, w, h]", false;
    float c[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        if (!j[i].is_number())
            return error = "expected [x, y, w, h]", false;
        if (!ReadFloat(j[i], c[i]))
            return error = "number out of range", false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}
Json FieldCodec<Rect>::Write(const Rect& v, SaveContext&) {
    return Json::array({v.x, v.y, v.w, v.h});
}

// --- The registry ------------------------------------------------------------------------------------------

ComponentRegistry& ComponentRegistry::Get() {
    // Built on first use, so static registrations in other .cpp files can call it in whatever
    // order they run. It is never deleted, so it stays usable while statics are being destroyed at
    // exit.
    static ComponentRegistry* registry = new ComponentRegistry();
    return *registry;
}

void ComponentRegistry::Add(ComponentType type) {
    // The return comes before either map is touched, so a duplicate cannot redirect the type
    // lookup.
    if (byName.count(type.name)) {
        Log::Warning("Component type '" + type.name + "' registered twice; keeping the first");
        return;
    }
    // This only warns; the type is still registered with that field in its list.
    for (auto& f : type.fields)
        if (f.name == "type" || f.name == "enabled")
            Log::Warning("Component type '" + type.name + "' declares a field named '" + f.name +
                         "', a key content files use for themselves, so files cannot set it; register "
                         "it under another name (the JSON name need not be the member's)");
    byType[type.type] = type.name;
    // The key is copied first because type is moved from in the call below.
    std::string name = type.name;
    byName.emplace(name, std::move(type));
}

// Later Adds do not move map nodes, so the returned pointer stays valid after more types are
// registered.
const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &it->second;
}

// The match is on the exact class: an unregistered class derived from a registered one gives null.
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

// Searches the type itself before its bases, so a field declared again in a derived type hides the
// base's. A base name that is not registered ends the search, and the limit of 16 levels stops
// bases that name each other from looping forever.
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

// Collects the chain from the type upwards and then walks it backwards: for C based on B based on
// A, the chain is C, B, A and the fields come out as A's, B's, C's. A name declared at two levels
// appears twice, the base's entry first.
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
