/*
 * Turns each analytics call into an in-memory record, a line of a JSON file and a posted run
 * event. Both logging paths follow the same order: a scripted failure may throw first, then names
 * are checked, and only then is anything stored or written. The records, user properties and
 * failure count live in one static state without a lock, so calls must stay on one thread.
 */
#include "game/_Orrin3rd/Sdk/FirebaseAnalytics.h"

#include "engine/core/Log.h"
#include "game/Scripts/Game/RunEvents.h"
#include "game/_Orrin3rd/Sdk/SdkSupport.h"

#include <cctype>
#include <stdexcept>

namespace Firebase {

namespace {

constexpr std::size_t kMaxRecords = 10000;

struct AnalyticsState {
    std::vector<FirebaseAnalytics::Record> records;
    std::map<std::string, std::string> properties;
    int failures = 0;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Uses up one scripted failure per call. It must run before any other step, so that a failed call
// leaves no record, file line or event behind.
void MaybeFail(const std::string& what) {
    if (State().failures > 0) {
        --State().failures;
        throw std::runtime_error("the analytics service failed to take " + what);
    }
}

// Only warns; the caller goes on and records the name as given.
void CheckName(const char* what, const std::string& name) {
    if (!FirebaseAnalytics::IsValidName(name))
        eng::Log::Warning(std::string("FirebaseAnalytics: the ") + what + " name \"" + name +
                          "\" breaks the service's naming rules; the real service would drop it");
}

void Keep(FirebaseAnalytics::Record record) {
    auto& records = State().records;
    // Drops the oldest record before adding, so the list never grows past the limit. Both steps
    // can invalidate iterators and element references taken from Records().
    if (records.size() >= kMaxRecords)
        records.erase(records.begin());
    records.push_back(std::move(record));
}

// Builds a snapshot of the properties as they are now, so each line shows what was set at the time
// of its call.
Sdk::Json PropertiesJson() {
    Sdk::Json j = Sdk::Json::object();
    for (const auto& [k, v] : State().properties)
        j[k] = v;
    return j;
}

} // namespace

std::string Parameter::Text() const {
    if (auto* text = std::get_if<std::string>(&Value))
        return *text;
    if (auto* whole = std::get_if<std::int64_t>(&Value))
        return std::to_string(*whole);
    // JSON formatting gives the short form, 0.0125 as "0.0125", and keeps a whole double apart
    // from an integer: 2.0 becomes "2.0".
    return Sdk::Json(std::get<double>(Value)).dump();
}

bool FirebaseAnalytics::IsValidName(const std::string& name) {
    // The casts matter because the character functions are undefined for negative char values.
    // "level_up" passes; "1st", "level-up" and a name of 41 characters do not.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

void FirebaseAnalytics::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void FirebaseAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    MaybeFail("the event \"" + name + "\"");
    CheckName("event", name);
    Sdk::Json params = Sdk::Json::object();
    for (const Parameter& p : parameters) {
        CheckName("parameter", p.Name);
        // Stores the value with its own JSON type, so numbers are not quoted. If a name occurs
        // twice the last value wins here, while the record keeps both.
        std::visit([&](const auto& v) { params[p.Name] = v; }, p.Value);
    }
    Keep({"event", name, parameters, {}});
    Sdk::AppendJsonLine("analytics.jsonl", {{"time", Sdk::NowText()},
                                            {"kind", "event"},
                                            {"name", name},
                                            {"parameters", params},
                                            {"userProperties", PropertiesJson()}});
    RunEvents::Post("analytics_event", {{"name", name}, {"parameters", params}});
}

void FirebaseAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    MaybeFail("the user property \"" + name + "\"");
    CheckName("user property", name);
    // Set before the line is written, so that its "userProperties" already hold the new value.
    State().properties[name] = value;
    Keep({"user_property", name, {}, value});
    Sdk::AppendJsonLine("analytics.jsonl", {{"time", Sdk::NowText()},
                                            {"kind", "user_property"},
                                            {"name", name},
                                            {"value", value},
                                            {"userProperties", PropertiesJson()}});
    RunEvents::Post("user_property", {{"name", name}, {"value", value}});
}

const std::vector<FirebaseAnalytics::Record>& FirebaseAnalytics::Records() {
    return State().records;
}

const std::map<std::string, std::string>& FirebaseAnalytics::UserProperties() {
    return State().properties;
}

void FirebaseAnalytics::FailNextCalls(int count) {
    // Replaces what is left of an earlier count, and zero cancels it. Events and user properties
    // draw on the same count.
    State().failures = count;
}

void FirebaseAnalytics::Reset() {
    // Clears memory only; lines already in the file stay. References from Records() remain usable
    // and show an empty list.
    State() = {};
}

} // namespace Firebase
