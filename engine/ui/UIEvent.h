#pragma once

#include "engine/core/Log.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

/// A list of listeners that a widget raises (a button's click, a toggle's value change, a scroller's page
/// selection). Listeners run in the order they were added; one that throws is logged and the rest still run.
template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; returns an id for RemoveListener.
    int AddListener(Listener listener) {
        int id = nextId++;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }

    void Invoke(Args... args) const {
        // A copy, so a listener may add or remove listeners (or destroy the widget) while we post.
        std::vector<Entry> snapshot = listeners;
        for (const Entry& e : snapshot) {
            if (!e.fn)
                continue;
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                Log::Exception(ex.what(), "UI event listener");
            } catch (...) {
                Log::Exception("unknown exception", "UI event listener");
            }
        }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    int nextId = 1;
};

} // namespace eng
