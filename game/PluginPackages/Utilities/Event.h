#pragma once

#include "game/PluginPackages/Utilities/Delegate.h"

#include <algorithm>
#include <vector>

/// A multicast event: subscribers are called in subscription order; removing takes away the last
/// subscription equal to the delegate given. Raising walks a copy, so a subscriber may add or remove
/// subscribers (itself included) while it runs; those changes count from the next raise.
template <typename... Args> class Event {
public:
    using Handler = Delegate<void(Args...)>;

    void Add(const Handler& handler) {
        if (handler)
            handlers.push_back(handler);
    }
    void Remove(const Handler& handler) {
        auto it = std::find(handlers.rbegin(), handlers.rend(), handler);
        if (it != handlers.rend())
            handlers.erase(std::next(it).base());
    }
    Event& operator+=(const Handler& handler) {
        Add(handler);
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    bool HasSubscribers() const { return !handlers.empty(); }
    std::size_t Count() const { return handlers.size(); }
    void Clear() { handlers.clear(); }

    void Raise(Args... args) const {
        const std::vector<Handler> current = handlers;
        for (const Handler& h : current)
            h(args...);
    }

private:
    std::vector<Handler> handlers;
};
