#pragma once

#include "engine/core/Asset.h"
#include "game/_Orrin3rd/Firebase/EnumRemoteVarible.h"
#include "game/_Orrin3rd/Sdk/FirebaseRemoteConfig.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// One remote-configuration key: which kind of value it holds, its default, and its current value. Only
/// the default and value of the kind named by TypeVariable are ever read or written.
class RemoteVariableInfo {
public:
    enum class EnumVariable : std::int32_t { BooleanValue = 0, DoubleValue = 1, LongValue = 2, StringValue = 3 };

    /// The key's member name, as the data file writes it; nothing reads it at run time.
    std::string Name;
    EnumRemoteVarible Type = EnumRemoteVarible::open_ad_on_off;
    EnumVariable TypeVariable = EnumVariable::BooleanValue;
    bool DefaultValueBoolean = false;
    double DefaultValueDouble = 0.0;
    std::int64_t DefaultValueLong = 0;
    /// Nothing when the data file gives no string.
    std::optional<std::string> DefaultValueString;
    bool ValueBoolean = false;
    double ValueDouble = 0.0;
    std::int64_t ValueLong = 0;
    std::optional<std::string> ValueString;

    /// The cache key in the key-value store: "RemoteVariable_" + the key's name.
    std::string CacheKey() const;
    /// Current value = the cached value of the previous launch, else the default.
    void LoadData();
    /// Writes the current value to the cache.
    void SaveData() const;
    /// Takes the current value from a remote value, read as this entry's kind. Throws
    /// Firebase::FormatException when it cannot be read so; the current value is then unchanged.
    void SetValue(const Firebase::ConfigValue& value);
    /// The current value, boxed: a bool, a double, a 64-bit integer, a string or nothing.
    Firebase::BoxedValue GetValue() const;
    /// The default of this entry's kind, boxed.
    Firebase::BoxedValue GetDefault() const;
};

/// Kind name ("BooleanValue") of an entry kind.
const char* ToString(RemoteVariableInfo::EnumVariable kind);

/// The key table with its defaults: asset kind "remotevariables", a JSON file
///     { "remoteVariableInfos": [ { "Type": "inter_ad_on_off", "TypeVariable": "BooleanValue",
///                                  "DefaultValueBoolean": true }, ... ] }
/// An entry that names no known key or kind is logged (file, entry, why) and left out.
class RemoteVariableInfoSO : public eng::Asset {
public:
    static constexpr const char* kKind = "remotevariables";

    const std::vector<RemoteVariableInfo>& RemoteVariableInfos() const { return _remoteVariableInfos; }
    std::vector<RemoteVariableInfo>& MutableInfos() { return _remoteVariableInfos; }

    /// Reads the entries of a JSON document; `origin` names it in log lines.
    static std::shared_ptr<RemoteVariableInfoSO> FromJson(const nlohmann::ordered_json& doc, const std::string& origin);

private:
    std::vector<RemoteVariableInfo> _remoteVariableInfos;
};
