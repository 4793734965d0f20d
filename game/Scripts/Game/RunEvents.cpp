/*
 * Keeps one process-wide list of listeners and calls them synchronously from Post. There is no
 * locking, so calls must come from one thread.
 */
#include "game/Scripts/Game/RunEvents.h"

#include <utility>
#include <vector>

namespace {

struct Subscriber {
    int id;
    RunEvents::Listener listener;
};

std::vector<Subscriber>& Subscribers() {
    static std::vector<Subscriber> subscribers;
    return subscribers;
}

int nextId = 1;

} // namespace

int RunEvents::Subscribe(Listener listener) {
    const int id = nextId++;
    Subscribers().push_back({id, std::move(listener)});
    return id;
}

void RunEvents::Unsubscribe(int id) {
    // An unknown id removes nothing.
    std::erase_if(Subscribers(), [id](const Subscriber& s) { return s.id == id; });
}

void RunEvents::Post(const std::string& event, const Fields& fields) {
    // A copy, so listeners may subscribe or unsubscribe while the event goes round.
    const std::vector<Subscriber> current = Subscribers();
    // A listener removed during the round is still called in it, and one added waits for the next
    // event. Empty functions are skipped, since calling one would throw.
    for (const Subscriber& s : current)
        if (s.listener)
            s.listener(event, fields);
}
