#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

/// The level run's outcomes as they happen (a level started, a stage or level passed, a booster picked or
/// ended, a burst, a popup asked for), for whoever watches a run from outside: the headless event log, the
/// auto-player, tests. Listeners run on the main thread inside the call that posts.
class RunEvents {
public:
    using Fields = nlohmann::ordered_json;
    using Listener = std::function<void(const std::string& event, const Fields& fields)>;

    /// Adds a listener; returns an id for Unsubscribe.
    static int Subscribe(Listener listener);
    static void Unsubscribe(int id);
    /// Sends one event (fields is an object, or null for none) to every listener, in subscription order.
    static void Post(const std::string& event, const Fields& fields = nullptr);
};
