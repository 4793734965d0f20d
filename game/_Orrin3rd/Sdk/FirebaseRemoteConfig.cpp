/*
 * Serves configuration values in two stages: a fetch stages a set of remote values, and activating
 * makes that set the one lookups see. Lookups prefer active remote values and fall back to the
 * defaults. Values are held as text and parsed by the typed getters on each read. What a fetch
 * does comes from a script set directly or read from a JSON file. The work runs on the worker, and
 * one mutex guards the shared state and is released before a task is completed.
 */
#include "game/_Orrin3rd/Sdk/FirebaseRemoteConfig.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WallClock.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace Firebase {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // For " 12 " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string BoxedToText(const BoxedValue& v) {
    if (auto* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) {
        std::ostringstream out;
        // 17 significant digits let any double survive the trip through text and back, at the
        // price of longer text: 0.1 becomes "0.10000000000000001".
        out.precision(17);
        out << *d;
        return out.str();
    }
    if (auto* l = std::get_if<std::int64_t>(&v))
        return std::to_string(*l);
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

// Strings lose their quotes, null becomes empty text, and anything else keeps its JSON form, so
// true becomes "true" and a nested object stays parseable.
std::string JsonToText(const Sdk::Json& j) {
    if (j.is_string())
        return j.get<std::string>();
    if (j.is_null())
        return {};
    return j.dump();
}

} // namespace

// Ignores case and surrounding blanks. Empty text counts as false, while other text such as "2"
// throws.
bool ConfigValue::BooleanValue() const {
    const std::string t = Lower(Trimmed(text));
    if (t == "true" || t == "1" || t == "yes" || t == "on")
        return true;
    if (t == "false" || t == "0" || t == "no" || t == "off" || t.empty())
        return false;
    throw FormatException("\"" + text + "\" is not a boolean");
}

double ConfigValue::DoubleValue() const {
    const std::string t = Trimmed(text);
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text must be used up, so "1.5x" throws, as do empty text and a number out
    // of range. from_chars does not depend on the locale, so the decimal sign is always a dot.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw FormatException("\"" + text + "\" is not a number");
    return value;
}

std::int64_t ConfigValue::LongValue() const {
    const std::string t = Trimmed(text);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // "12.0" throws because parsing stops at the dot, and a number beyond 64 bits throws instead
    // of wrapping.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw FormatException("\"" + text + "\" is not a whole number");
    return value;
}

FirebaseRemoteConfig& FirebaseRemoteConfig::DefaultInstance() {
    static FirebaseRemoteConfig instance;
    return instance;
}

eng::Task<> FirebaseRemoteConfig::SetDefaultsAsync(const std::map<std::string, BoxedValue>& values) {
    std::lock_guard lock(mutex);
    // The new defaults replace the old set; keys that are not passed again are gone.
    defaults.clear();
    for (const auto& [key, value] : values)
        defaults[key] = BoxedToText(value);
    return eng::Task<>::Completed();
}

// A script set directly wins over the file. The file is read again on each call, so an edit takes
// effect at the next fetch. An empty result means the server cannot be reached.
std::optional<FirebaseRemoteConfig::Script> FirebaseRemoteConfig::CurrentScript() const {
    {
        std::lock_guard lock(mutex);
        if (script)
            return script;
    }
    const auto file = Sdk::ReadJsonFile("remote-config-server.json");
    if (!file || !file->is_object())
        return std::nullopt;
    Script s;
    // Missing fields fall back one by one, so an empty object is a successful fetch without
    // values.
    s.fetch = file->value("fetch", std::string("success"));
    s.delaySeconds = file->value("delaySeconds", 0.0);
    s.throttledSeconds = file->value("throttledSeconds", 3600.0);
    s.activate = file->value("activate", true);
    if (auto it = file->find("values"); it != file->end() && it->is_object())
        for (auto v = it->begin(); v != it->end(); ++v)
            s.values[v.key()] = JsonToText(v.value());
    return s;
}

eng::Task<> FirebaseRemoteConfig::FetchAsync(std::chrono::seconds) {
    eng::TaskSource<> source;
    eng::Task<> task = source.GetTask();
    // The answer and the network state are taken when the fetch is called, not when the delay
    // ends.
    std::optional<Script> answer = CurrentScript();
    if (eng::Platform::internetReachability() == eng::NetworkReachability::NotReachable)
        answer.reset();
    {
        std::lock_guard lock(mutex);
        // Counts attempts, including those that fail or are cancelled.
        ++fetches;
    }
    const double delay = answer ? answer->delaySeconds : 0.0;
    Sdk::Worker::After(delay, [this, source, answer]() mutable {
        const auto now = eng::WallClock::Now();
        std::unique_lock lock(mutex);
        if (!answer) {
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Error;
            // Unlocked before completing the task, here and in each branch below, so code woken by
            // the result can use this object without waiting for the lock.
            lock.unlock();
            source.SetException(std::make_exception_ptr(std::runtime_error("the remote-config server is unreachable")));
            return;
        }
        const std::string outcome = Lower(answer->fetch);
        // Accepts both spellings and leaves the fetch info as the previous fetch left it.
        if (outcome == "cancelled" || outcome == "canceled") {
            lock.unlock();
            source.SetCanceled();
        } else if (outcome == "pending") {
            // The task succeeds although no values arrived, so a caller has to look at the status
            // as well.
            info.LastFetchStatus = FetchStatus::Pending;
            lock.unlock();
            source.SetResult();
        } else if (outcome == "throttled") {
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Throttled;
            info.ThrottledEndTime =
                now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          std::chrono::duration<double>(answer->throttledSeconds));
            lock.unlock();
            source.SetException(std::make_exception_ptr(std::runtime_error("fetch throttled")));
        } else if (outcome == "success") {
            // Only staged: lookups keep returning the active values until activation. The other
            // outcomes leave an earlier staged set alone.
            fetched = answer->values;
            hasFetched = true;
            // The script's activation choice stays in force until the next successful fetch or a
            // reset.
            activateFails = !answer->activate;
            info.LastFetchStatus = FetchStatus::Success;
            info.LastFetchFailureReason = FetchFailureReason::Invalid;
            info.FetchTime = now;
            lock.unlock();
            source.SetResult();
        } else {
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Error;
            lock.unlock();
            source.SetException(std::make_exception_ptr(std::runtime_error("fetch failed")));
        }
    });
    return task;
}

eng::Task<bool> FirebaseRemoteConfig::ActivateAsync() {
    eng::TaskSource<bool> source;
    eng::Task<bool> task = source.GetTask();
    Sdk::Worker::After(0.0, [this, source]() mutable {
        bool changed = false;
        {
            std::unique_lock lock(mutex);
            // The staged values are kept on failure, and the active ones do not change.
            if (activateFails) {
                lock.unlock();
                source.SetException(std::make_exception_ptr(std::runtime_error("the fetched values could not be activated")));
                return;
            }
            if (hasFetched) {
                // Compared before the copy, so the result is true only if activation changes
                // something. Activating again without a new fetch gives false.
                changed = active != fetched;
                // Replaces the whole set, so a key missing from the new one falls back to its
                // default.
                active = fetched;
                hasFetched = false;
            }
        }
        source.SetResult(changed);
    });
    return task;
}

ConfigInfo FirebaseRemoteConfig::Info() const {
    std::lock_guard lock(mutex);
    return info;
}

ConfigValue FirebaseRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(mutex);
    // A remote value wins even when its text is empty, because only the key's presence is tested.
    if (auto it = active.find(key); it != active.end())
        return {it->second, ConfigValue::Source::Remote};
    if (auto it = defaults.find(key); it != defaults.end())
        return {it->second, ConfigValue::Source::Default};
    return {};
}

void FirebaseRemoteConfig::SetScript(std::optional<Script> s) {
    std::lock_guard lock(mutex);
    // Passing nothing hands control back to the JSON file.
    script = std::move(s);
}

int FirebaseRemoteConfig::FetchCount() const {
    std::lock_guard lock(mutex);
    return fetches;
}

void FirebaseRemoteConfig::Reset() {
    // Called before the lock is taken, because the queued work locks the same mutex.
    Sdk::Worker::Clear();
    std::lock_guard lock(mutex);
    defaults.clear();
    fetched.clear();
    active.clear();
    hasFetched = false;
    info = {};
    script.reset();
    fetches = 0;
    activateFails = false;
}

} // namespace Firebase
