#pragma once

#include "game/PluginPackages/Utilities/Delegate.h"
#include "game/Scripts/Global/Singleton.h"

#include <any>
#include <string>
#include <unordered_map>
#include <vector>

namespace KilnBase::DesignPattern {

/// Topic-keyed callback registry. The game uses one topic, "ACTIVE_UI" (payload: bool, true shows the
/// marked UI elements). Each topic holds a set: a callback equal to one already there is not added
/// twice (equality is the delegate's: same method on the same target).
class Observer : public Singleton<Observer> {
public:
    using CallBackObserver = Delegate<void(const std::any& data)>;

    Observer() = default;

    /// The topic's set, created empty when the topic has none.
    std::vector<CallBackObserver>& CreateListObserverForTopic(const std::string& topicName);
    void AddObserver(const std::string& topicName, const CallBackObserver& callbackObserver);
    void RemoveObserver(const std::string& topicName, const CallBackObserver& callbackObserver);

    /// Calls every callback of the topic with an empty payload.
    void Notify(const std::string& topicName);
    /// Calls every callback of the topic with the data as payload. A callback that throws ends the
    /// notification and the exception reaches the caller.
    template <typename T> void Notify(const std::string& topicName, const T& data) {
        NotifyAll(topicName, [&data] { return std::any(data); });
    }

private:
    template <typename MakePayload> void NotifyAll(const std::string& topicName, MakePayload makePayload);
    bool Contains(const std::vector<CallBackObserver>& set, const CallBackObserver& callback) const;

    std::unordered_map<std::string, std::vector<CallBackObserver>> dictObserver;
};

template <typename MakePayload>
void Observer::NotifyAll(const std::string& topicName, MakePayload makePayload) {
    // Walk a copy, so a callback may add or remove callbacks of this topic: one added now is called
    // from the next notification, one removed now (perhaps on an object about to go away) is skipped.
    const std::vector<CallBackObserver> snapshot = CreateListObserverForTopic(topicName);
    for (const CallBackObserver& callback : snapshot) {
        if (!Contains(dictObserver[topicName], callback))
            continue;
        callback(makePayload());
    }
}

} // namespace KilnBase::DesignPattern
