#pragma once

#include "engine/core/Component.h"
#include "engine/time/Task.h"
#include "game/PluginPackages/Utilities/Event.h"
#include "game/_Orrin3rd/Firebase/EnumRemoteVarible.h"
#include "game/_Orrin3rd/Firebase/RemoteVariableInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Typed values by key (advertisement switches, capping times, unit ids, the rating level, the offline
/// switch), readable from the moment the service object exists: the value cached at the last successful
/// fetch, else the key table's default. Once the services are ready it fetches the remote values and, on
/// success, copies every key into the table and the cache. Lives on the "Services" object.
class RemoteConfigControl : public eng::Component {
public:
    RemoteConfigControl();

    /// The component, or null before the service object exists.
    static RemoteConfigControl* Instance();
    /// Raised at the end of every fetch completion, whatever its outcome.
    static inline Event<> OnFetchDone;

    /// The key table with its defaults (scene value: the address "RemoteVariableInfoSO").
    std::shared_ptr<RemoteVariableInfoSO> _remoteVariableInfoSO;

    /// The key's current value, boxed as its entry's kind: a bool, a double, a 64-bit integer, a string, or
    /// nothing (a string entry without a string, or a key the table lacks, which is logged).
    Firebase::BoxedValue GetValue(EnumRemoteVarible key) const;
    /// The key's value as a bool; `fallback` (logged) when the key is missing or holds another kind.
    bool GetBool(EnumRemoteVarible key, bool fallback = false) const;
    /// The key's value as a 64-bit integer; `fallback` (logged) when missing or of another kind.
    std::int64_t GetLong(EnumRemoteVarible key, std::int64_t fallback = 0) const;
    /// The key's value as a string; nothing when the entry has no string, `fallback` (logged) when missing or
    /// of another kind.
    std::optional<std::string> GetString(EnumRemoteVarible key, std::optional<std::string> fallback = {}) const;

    /// Hands the defaults to the remote service and starts a fetch (run by FirebaseManager::OnInitDone).
    void Init();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FillTable();
    void FetchDataAsync();
    void FetchComplete(const eng::Task<>& fetchTask);
    void RefrectProperties();
    const RemoteVariableInfo* Find(EnumRemoteVarible key) const;

    /// Entries of the key table by key name; they are the asset's own entries.
    std::map<std::string, RemoteVariableInfo*> _remoteVariables;
    /// The same entries in the table's order (defaults and the copy go in this order).
    std::vector<RemoteVariableInfo*> ordered;
    bool filled = false;
};
