/*
 * Keeps callbacks grouped by topic, in the order they were added, and calls them when the topic is
 * notified. Adding, removing and notifying all fetch the set through CreateListObserverForTopic,
 * so even a removal for an unknown topic leaves an empty entry in the map.
 */
#include "game/Scripts/Observer.h"

#include <algorithm>

namespace KilnBase::DesignPattern {

std::vector<Observer::CallBackObserver>& Observer::CreateListObserverForTopic(const std::string& topicName) {
    return dictObserver[topicName];
}

bool Observer::Contains(const std::vector<CallBackObserver>& set, const CallBackObserver& callback) const {
    return std::find(set.begin(), set.end(), callback) != set.end();
}

void Observer::AddObserver(const std::string& topicName, const CallBackObserver& callbackObserver) {
    std::vector<CallBackObserver>& set = CreateListObserverForTopic(topicName);
    if (!Contains(set, callbackObserver))
        set.push_back(callbackObserver);
}

void Observer::RemoveObserver(const std::string& topicName, const CallBackObserver& callbackObserver) {
    std::vector<CallBackObserver>& set = CreateListObserverForTopic(topicName);
    auto it = std::find(set.begin(), set.end(), callbackObserver);
    if (it != set.end())
        set.erase(it);
}

void Observer::Notify(const std::string& topicName) {
    // NotifyAll runs this lambda once per callback it calls.
    NotifyAll(topicName, [] { return std::any(); });
}

} // namespace KilnBase::DesignPattern
