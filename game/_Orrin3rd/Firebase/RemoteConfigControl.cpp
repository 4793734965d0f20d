/*
 * Serves typed configuration values by key and refreshes them from the remote service. Awake
 * builds the lookup from the key table and loads each entry's cached value, so the getters have
 * values before any network call. When FirebaseManager raises OnInitDone, Init passes on the
 * defaults and starts a fetch; FetchComplete judges the result, and after a successful activation
 * RefrectProperties copies the remote values into the entries and the cache. The lookup map and
 * the ordered list point at the same entries, which belong to the table asset.
 */
#include "game/_Orrin3rd/Firebase/RemoteConfigControl.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Firebase/FirebaseManager.h"
#include "game/_Orrin3rd/Sdk/FirebaseRemoteConfig.h"

#include <chrono>

namespace {

eng::Handle<RemoteConfigControl> published;

// The case numbers follow the order of the alternatives in BoxedValue, with the empty state at 0.
// If that order changes, these texts must change with it, or the log will name the wrong kind.
const char* KindOf(const Firebase::BoxedValue& v) {
    switch (v.index()) {
    case 1:
        return "a bool";
    case 2:
        return "a double";
    case 3:
        return "a whole number";
    case 4:
        return "a string";
    default:
        return "nothing";
    }
}

} // namespace

RemoteConfigControl::RemoteConfigControl() {
    published = this;
}

RemoteConfigControl* RemoteConfigControl::Instance() {
    return published.Get();
}

void RemoteConfigControl::Awake() {
    if (!published)
        published = this;
    // Values have to be loaded here, since a getter called on an empty map logs an error and
    // returns its fallback.
    FillTable();
}

void RemoteConfigControl::OnDestroy() {
    if (published.Get() == this)
        published = nullptr;
}

void RemoteConfigControl::OnEnable() {
    FirebaseManager::OnInitDone.Add(Event<>::Handler::Bind<&RemoteConfigControl::Init>(this));
}

void RemoteConfigControl::OnDisable() {
    FirebaseManager::OnInitDone.Remove(Event<>::Handler::Bind<&RemoteConfigControl::Init>(this));
}

void RemoteConfigControl::FillTable() {
    if (filled)
        return;
    // Set before the table is checked, so a missing table is reported once and not searched for
    // again.
    filled = true;
    _remoteVariables.clear();
    ordered.clear();
    if (!_remoteVariableInfoSO) {
        eng::Log::Error("RemoteConfigControl: no key table (RemoteVariableInfoSO) is set; every remote value reads "
                        "its reader's default");
        return;
    }
    for (RemoteVariableInfo& info : _remoteVariableInfoSO->MutableInfos()) {
        const std::string name(ToString(info.Type));
        if (_remoteVariables.count(name)) {
            // A second entry would shadow the first; the first one stays, the rest of the table still loads.
            eng::Log::Error("RemoteConfigControl: the key table lists \"" + name + "\" twice; the later entry is ignored");
            continue;
        }
        // Replaces the entry's starting value with the cached one, if there is one, before any
        // reader can find the entry.
        info.LoadData();
        // The map and the list keep the address of the asset's own entry. The asset must stay
        // alive and its list must not grow or shrink while they are in use, or these pointers
        // dangle.
        _remoteVariables[name] = &info;
        ordered.push_back(&info);
    }
}

const RemoteVariableInfo* RemoteConfigControl::Find(EnumRemoteVarible key) const {
    auto it = _remoteVariables.find(std::string(ToString(key)));
    if (it == _remoteVariables.end()) {
        eng::Log::Error("RemoteConfigControl: the key table has no entry \"" + std::string(ToString(key)) +
                        "\"; its reader's default is used");
        return nullptr;
    }
    return it->second;
}

Firebase::BoxedValue RemoteConfigControl::GetValue(EnumRemoteVarible key) const {
    const RemoteVariableInfo* info = Find(key);
    // A missing key gives the empty state, as does a string entry without a string; only the
    // missing key is logged, by Find.
    return info ? info->GetValue() : Firebase::BoxedValue{};
}

bool RemoteConfigControl::GetBool(EnumRemoteVarible key, bool fallback) const {
    const RemoteVariableInfo* info = Find(key);
    if (!info)
        return fallback;
    const auto value = info->GetValue();
    // The kind must match exactly and nothing is converted: a whole-number entry holding 1 does
    // not read as true but logs the mismatch and returns the fallback.
    if (auto* b = std::get_if<bool>(&value))
        return *b;
    eng::Log::Error("RemoteConfigControl: \"" + std::string(ToString(key)) + "\" holds " + KindOf(value) +
                    ", not a bool; " + (fallback ? "true" : "false") + " is used");
    return fallback;
}

std::int64_t RemoteConfigControl::GetLong(EnumRemoteVarible key, std::int64_t fallback) const {
    const RemoteVariableInfo* info = Find(key);
    if (!info)
        return fallback;
    const auto value = info->GetValue();
    if (auto* l = std::get_if<std::int64_t>(&value))
        return *l;
    eng::Log::Error("RemoteConfigControl: \"" + std::string(ToString(key)) + "\" holds " + KindOf(value) +
                    ", not a whole number; " + std::to_string(fallback) + " is used");
    return fallback;
}

std::optional<std::string> RemoteConfigControl::GetString(EnumRemoteVarible key,
                                                          std::optional<std::string> fallback) const {
    const RemoteVariableInfo* info = Find(key);
    if (!info)
        return fallback;
    // Tests the entry's declared kind instead of the boxed value. A string entry without a string
    // boxes as the empty state and would look like a wrong kind; here it returns nullopt, and the
    // fallback is not used.
    if (info->TypeVariable == RemoteVariableInfo::EnumVariable::StringValue)
        return info->ValueString;
    eng::Log::Error("RemoteConfigControl: \"" + std::string(ToString(key)) + "\" holds " + KindOf(info->GetValue()) +
                    ", not a string; the reader's default is used");
    return fallback;
}

void RemoteConfigControl::Init() {
    std::map<std::string, Firebase::BoxedValue> defaults;
    // Sends the table's defaults, not the current values, which may come from the cache of an
    // earlier launch.
    for (const RemoteVariableInfo* info : ordered)
        defaults[std::string(ToString(info->Type))] = info->GetDefault();
    eng::Log::Info("RemoteConfig configured and ready!");
    Firebase::FirebaseRemoteConfig::DefaultInstance().SetDefaultsAsync(defaults);
    FetchDataAsync();
}

void RemoteConfigControl::FetchDataAsync() {
    eng::Log::Info("Fetching data...");
    eng::Handle<RemoteConfigControl> self(this);
    // A cache age of zero asks for a new fetch instead of accepting values fetched earlier. The
    // handle lets the continuation do nothing if the component has been destroyed in the meantime.
    Firebase::FirebaseRemoteConfig::DefaultInstance().FetchAsync(std::chrono::seconds(0)).Then([self](const eng::Task<>& task) {
        if (RemoteConfigControl* control = self.Get())
            control->FetchComplete(task);
    });
}

// Logs how the task ended, then picks an outcome from the service's own status. Each path ends
// with one "remote_config_fetched" post and one OnFetchDone raise: here at the bottom, or inside
// the activation continuation after a successful fetch.
void RemoteConfigControl::FetchComplete(const eng::Task<>& fetchTask) {
    if (fetchTask.IsCanceled())
        eng::Log::Info("Fetch canceled.");
    else if (fetchTask.IsFaulted())
        eng::Log::Info("Fetch encountered an error.");
    else if (fetchTask.IsCompleted())
        eng::Log::Info("Fetch completed successfully!");

    auto& remote = Firebase::FirebaseRemoteConfig::DefaultInstance();
    const Firebase::ConfigInfo info = remote.Info();
    std::string outcome;
    switch (info.LastFetchStatus) {
    case Firebase::FetchStatus::Pending:
        eng::Log::Info("Latest Fetch call still pending.");
        outcome = "pending";
        break;
    case Firebase::FetchStatus::Failure:
        // Stands for every failure reason except throttling, which replaces it below.
        outcome = "failure";
        if (info.LastFetchFailureReason == Firebase::FetchFailureReason::Throttled) {
            eng::Log::Info("Fetch throttled until " + eng::KeyValueStore::FormatDateTime(info.ThrottledEndTime));
            outcome = "throttled";
        } else if (info.LastFetchFailureReason == Firebase::FetchFailureReason::Error) {
            eng::Log::Info("Fetch failed for unknown reason");
        }
        break;
    case Firebase::FetchStatus::Success:
        // The last status may still say success from an earlier fetch: only this fetch's own success
        // may change the values.
        if (!fetchTask.IsCompletedSuccessfully()) {
            // Example: an earlier fetch succeeded and this one was cancelled. The status still
            // reads success, but the outcome becomes "cancelled", nothing is activated and the
            // shared ending reports it.
            outcome = fetchTask.IsCanceled() ? "cancelled" : "failure";
            break;
        }
        outcome = "success";
        {
            eng::Handle<RemoteConfigControl> self(this);
            const auto fetchTime = info.FetchTime;
            // Fetched values are not served until they are activated, so the copy waits for this
            // task. The fetch time is captured by value because info is a local that is gone when
            // the continuation runs.
            remote.ActivateAsync().Then([self, fetchTime](const eng::Task<bool>& activation) {
                RemoteConfigControl* control = self.Get();
                if (!control)
                    return;
                if (!activation.IsCompletedSuccessfully()) {
                    // Not active, so the service would hand back the old values: nothing to copy.
                    eng::Log::Error("RemoteConfigControl: the fetched values could not be activated (" +
                                    (activation.IsCanceled() ? std::string("cancelled") : activation.Error()) +
                                    "); the values stay as they were");
                    RunEvents::Post("remote_config_fetched", {{"outcome", "activation failed"}});
                    if (OnFetchDone.HasSubscribers())
                        OnFetchDone.Raise();
                    return;
                }
                eng::Log::Info("Remote data loaded and ready (last fetch time " +
                               eng::KeyValueStore::FormatDateTime(fetchTime) + ").");
                control->RefrectProperties();
                RunEvents::Post("remote_config_fetched", {{"outcome", "success"}});
                // Raised once the values are in, so a listener reads the fetched ones.
                if (OnFetchDone.HasSubscribers())
                    OnFetchDone.Raise();
            });
        }
        // Returns past the shared ending, because the continuation posts the outcome and raises
        // the event itself; falling through would announce the same fetch twice, the first time
        // before the values are copied.
        return;
    }
    RunEvents::Post("remote_config_fetched", {{"outcome", outcome}});
    if (OnFetchDone.HasSubscribers())
        OnFetchDone.Raise();
}

// Copies the activated values into the entries in table order, each converted to its entry's
// declared kind.
void RemoteConfigControl::RefrectProperties() {
    auto& remote = Firebase::FirebaseRemoteConfig::DefaultInstance();
    for (RemoteVariableInfo* info : ordered) {
        const std::string name(ToString(info->Type));
        const Firebase::ConfigValue value = remote.GetValue(name);
        try {
            info->SetValue(value);
        } catch (const std::exception& e) {
            // One unreadable value must not leave the keys after it stale.
            eng::Log::Error("RemoteConfigControl: the remote value of \"" + name + "\" cannot be read as " +
                            ToString(info->TypeVariable) + " (" + e.what() + "); it keeps its current value");
            continue;
        }
        // Reached only after a successful conversion, so the cache never receives a value that
        // could not be read. The next launch starts from what is saved here.
        info->SaveData();
    }
}

namespace {
const bool registered = eng::RegisterComponent<RemoteConfigControl>("RemoteConfigControl")
                            .Field("_remoteVariableInfoSO", &RemoteConfigControl::_remoteVariableInfoSO)
                            .Done();
} // namespace
