#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Firebase {

/// One event parameter: a name and a string, whole-number or floating-point value.
struct Parameter {
    using ValueType = std::variant<std::string, std::int64_t, double>;

    Parameter(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
    Parameter(std::string name, const char* value) : Name(std::move(name)), Value(std::string(value)) {}
    Parameter(std::string name, std::int64_t value) : Name(std::move(name)), Value(value) {}
    Parameter(std::string name, double value) : Name(std::move(name)), Value(value) {}

    /// The value as text ("2", "0.0125", "LVL001").
    std::string Text() const;

    std::string Name;
    ValueType Value;
};

/// The desktop stand-in of the analytics service. Every call becomes one line of "analytics.jsonl" in the
/// services folder ({"time", "kind": "event" or "user_property", "name", "parameters" or "value",
/// "userProperties": every property set so far}) and one event of the headless event log
/// ("analytics_event" or "user_property"). A name that breaks the service's naming rules (1 to 40 letters,
/// digits and underscores, starting with a letter) is still recorded, with a warning that the real service
/// would drop it. Main thread only, as the game calls it.
class FirebaseAnalytics {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    static void SetUserProperty(const std::string& name, const std::string& value);

    /// One call as recorded (tests): kind "event" with parameters, or "user_property" with a value.
    struct Record {
        std::string kind;
        std::string name;
        std::vector<Parameter> parameters;
        std::string value;
    };
    /// The calls since the last Reset, oldest first (the last 10000 are kept).
    static const std::vector<Record>& Records();
    /// The user properties set so far.
    static const std::map<std::string, std::string>& UserProperties();
    /// The next `count` calls throw, as a failing service would (tests of the front's wrapping).
    static void FailNextCalls(int count);
    /// Forgets the records, the user properties and any scripted failure.
    static void Reset();

    /// True for a name the real service accepts.
    static bool IsValidName(const std::string& name);
};

} // namespace Firebase
