/*
 * Holds one remote value with its kind, its default and its current value, and builds the table of
 * such entries from JSON. TypeVariable selects which of the four value members an entry uses, and
 * loading, saving, setting and boxing all switch on it. FromJson sets each current value to its
 * default, LoadData then lays the cached value over it, and SetValue followed by SaveData stores a
 * newly fetched one. Bad entries in the JSON are logged and left out, so the rest of the table
 * still loads.
 */
#include "game/_Orrin3rd/Firebase/RemoteVariableInfo.h"

#include "engine/core/Log.h"
#include "game/PluginPackages/Utilities/JsonDataAsset.h"
#include "engine/storage/KeyValueStore.h"


namespace {

constexpr const char* kCachePrefix = "RemoteVariable_";

std::optional<RemoteVariableInfo::EnumVariable> KindFromName(const std::string& name) {
    using K = RemoteVariableInfo::EnumVariable;
    // Compares against ToString, so the spelling of each kind exists in one place. A new kind must
    // be added to this list as well, or the JSON cannot name it.
    for (K k : {K::BooleanValue, K::DoubleValue, K::LongValue, K::StringValue})
        if (name == ToString(k))
            return k;
    return std::nullopt;
}

} // namespace

const char* ToString(RemoteVariableInfo::EnumVariable kind) {
    switch (kind) {
    case RemoteVariableInfo::EnumVariable::BooleanValue:
        return "BooleanValue";
    case RemoteVariableInfo::EnumVariable::DoubleValue:
        return "DoubleValue";
    case RemoteVariableInfo::EnumVariable::LongValue:
        return "LongValue";
    case RemoteVariableInfo::EnumVariable::StringValue:
        return "StringValue";
    }
    // Reached only by a value outside the enumeration. With no default label in the switch, a
    // compiler can warn when a new kind has no case.
    return "unknown";
}

std::string RemoteVariableInfo::CacheKey() const {
    // For inter_ad_capping_time the key is "RemoteVariable_inter_ad_capping_time". Renaming an
    // enumerator or the prefix changes the key, and values cached under the old one are no longer
    // found.
    return kCachePrefix + std::string(ToString(Type));
}

void RemoteVariableInfo::LoadData() {
    auto& store = eng::KeyValueStore::Default();
    const std::string key = CacheKey();
    switch (TypeVariable) {
    case EnumVariable::BooleanValue:
        ValueBoolean = store.GetBool(key, DefaultValueBoolean);
        break;
    case EnumVariable::DoubleValue:
        ValueDouble = store.GetDouble(key, DefaultValueDouble);
        break;
    case EnumVariable::LongValue:
        ValueLong = store.GetLong(key, DefaultValueLong);
        break;
    case EnumVariable::StringValue:
        // GetString needs a plain string as its default and cannot express "no string". Testing
        // HasKey first lets an entry with neither a cached value nor a default stay without a
        // string.
        ValueString = store.HasKey(key) ? std::optional<std::string>(store.GetString(key, DefaultValueString.value_or("")))
                                        : DefaultValueString;
        break;
    }
}

// Each kind is written with the setter that pairs with the getter in LoadData; the two switches
// must stay in step.
void RemoteVariableInfo::SaveData() const {
    auto& store = eng::KeyValueStore::Default();
    const std::string key = CacheKey();
    switch (TypeVariable) {
    case EnumVariable::BooleanValue:
        store.SetBool(key, ValueBoolean);
        break;
    case EnumVariable::DoubleValue:
        store.SetDouble(key, ValueDouble);
        break;
    case EnumVariable::LongValue:
        store.SetLong(key, ValueLong);
        break;
    case EnumVariable::StringValue:
        store.SetString(key, ValueString.value_or(""));
        break;
    }
}

// The conversion runs before the assignment, so if it throws, the member keeps its old value.
// RefrectProperties relies on this when it skips an unreadable key.
void RemoteVariableInfo::SetValue(const Firebase::ConfigValue& value) {
    switch (TypeVariable) {
    case EnumVariable::BooleanValue:
        ValueBoolean = value.BooleanValue();
        break;
    case EnumVariable::DoubleValue:
        ValueDouble = value.DoubleValue();
        break;
    case EnumVariable::LongValue:
        ValueLong = value.LongValue();
        break;
    case EnumVariable::StringValue:
        ValueString = value.StringValue();
        break;
    }
}

namespace {

// Shared by GetValue and GetDefault, so a current value and a default are boxed by the same rules.
Firebase::BoxedValue Box(RemoteVariableInfo::EnumVariable kind, bool b, double d, std::int64_t l,
                         const std::optional<std::string>& s) {
    switch (kind) {
    case RemoteVariableInfo::EnumVariable::BooleanValue:
        return b;
    case RemoteVariableInfo::EnumVariable::DoubleValue:
        return d;
    case RemoteVariableInfo::EnumVariable::LongValue:
        return l;
    case RemoteVariableInfo::EnumVariable::StringValue:
        if (s)
            return *s;
        break;
    }
    // A string entry without a string ends here, and so does an unknown kind; the result holds no
    // value, which differs from an empty string.
    return std::monostate{};
}

} // namespace

Firebase::BoxedValue RemoteVariableInfo::GetValue() const {
    return Box(TypeVariable, ValueBoolean, ValueDouble, ValueLong, ValueString);
}

Firebase::BoxedValue RemoteVariableInfo::GetDefault() const {
    return Box(TypeVariable, DefaultValueBoolean, DefaultValueDouble, DefaultValueLong, DefaultValueString);
}

// Returns an asset even when the document is unusable, in which case its list is empty; callers
// can tell that only from the log.
std::shared_ptr<RemoteVariableInfoSO> RemoteVariableInfoSO::FromJson(const nlohmann::ordered_json& doc,
                                                                     const std::string& origin) {
    auto asset = std::make_shared<RemoteVariableInfoSO>();
    const auto list = doc.is_object() ? doc.find("remoteVariableInfos") : doc.end();
    // The order matters: the iterator is dereferenced only once the document is known to be an
    // object and the key to exist.
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        eng::Log::Error(origin + ": no \"remoteVariableInfos\" list; every remote value reads its reader's default");
        return asset;
    }
    std::size_t index = 0;
    for (const auto& e : *list) {
        // The index advances before any entry can be skipped, so the label gives the position in
        // the file: the third element is [2] even if the first two were left out.
        const std::string where = origin + ": remoteVariableInfos[" + std::to_string(index++) + "]";
        if (!e.is_object()) {
            eng::Log::Error(where + " is not an object; left out");
            continue;
        }
        RemoteVariableInfo info;
        // A missing "Type" reads as empty text, which matches no key, so such an entry is reported
        // and skipped by the check below.
        const std::string typeName = e.value("Type", std::string());
        const auto key = RemoteVaribleFromName(typeName);
        if (!key) {
            eng::Log::Error(where + ": \"" + typeName + "\" is no remote key; left out");
            continue;
        }
        const std::string kindName = e.value("TypeVariable", std::string());
        const auto kind = KindFromName(kindName);
        if (!kind) {
            eng::Log::Error(where + " (" + typeName + "): \"" + kindName + "\" is no value kind; left out");
            continue;
        }
        info.Type = *key;
        info.Name = std::string(ToString(*key));
        info.TypeVariable = *kind;
        // A missing default takes the fallback given here, but one of an unconvertible type
        // throws. All three are read whatever the entry's kind is, so "DefaultValueLong": "30"
        // drops even a boolean entry.
        try {
            info.DefaultValueBoolean = e.value("DefaultValueBoolean", false);
            info.DefaultValueDouble = e.value("DefaultValueDouble", 0.0);
            info.DefaultValueLong = e.value("DefaultValueLong", std::int64_t{0});
            // Anything other than a JSON string, null included, is passed over without an error,
            // and the default string is not set.
            if (auto s = e.find("DefaultValueString"); s != e.end() && s->is_string())
                info.DefaultValueString = s->get<std::string>();
        } catch (const std::exception& ex) {
            eng::Log::Error(where + " (" + typeName + "): a default of the wrong type (" + ex.what() + "); left out");
            continue;
        }
        info.ValueBoolean = info.DefaultValueBoolean;
        info.ValueDouble = info.DefaultValueDouble;
        info.ValueLong = info.DefaultValueLong;
        info.ValueString = info.DefaultValueString;
        // Entries keep the file's order, and a key listed twice is added twice; FillTable is where
        // the later one is ignored.
        asset->_remoteVariableInfos.push_back(std::move(info));
    }
    return asset;
}


namespace {
// The registration runs while static objects are initialized; the variable exists only to carry
// that call.
const bool registered = RegisterJsonDataAsset<RemoteVariableInfoSO>();
} // namespace
