/*
 * Keeps two separate tables of callback chains keyed by subject, one for callbacks without
 * arguments and one for callbacks taking a data map. The public overloads pick the table by
 * delegate type and hand it to the shared templates AddTo, RemoveFrom and PostTo. A post with data
 * therefore reaches only the data callbacks of that subject, and a plain post only the others.
 */
#include "game/PluginPackages/Utilities/NotificationService.h"

#include "engine/core/Log.h"

#include <exception>

namespace {

// Every chain starts with one shared do-nothing callback, so a subject that once had a subscriber
// keeps a non-empty chain.
const NotificationService::UpdateDelegator& NothingUpdate() {
    static const NotificationService::UpdateDelegator nothing([] {});
    return nothing;
}

const NotificationService::Delegator& NothingData() {
    static const NotificationService::Delegator nothing([](const NotificationService::Hashtable&) {});
    return nothing;
}

template <typename D>
void AddTo(std::unordered_map<std::string, std::vector<D>>& map, const std::string& subject,
           const D& delegator, const D& nothing) {
    auto it = map.find(subject);
    // Only a new subject gets the placeholder; with A added twice the chain is [nothing, A, A].
    if (it == map.end())
        it = map.emplace(subject, std::vector<D>{nothing}).first;
    it->second.push_back(delegator);
}

template <typename D>
void RemoveFrom(std::unordered_map<std::string, std::vector<D>>& map, const std::string& subject,
                const D& delegator) {
    auto it = map.find(subject);
    if (it == map.end())
        return;
    std::vector<D>& chain = it->second;
    for (auto r = chain.rbegin(); r != chain.rend(); ++r) {
        if (*r == delegator) {
            // A reverse iterator's base() lies one element past the one it refers to, hence
            // std::next. Removing A from [nothing, A, B, A] erases index 3 and leaves [nothing, A,
            // B]. The erase invalidates `r`, so the loop must end here.
            chain.erase(std::next(r).base());
            return;
        }
    }
}

template <typename D, typename... Args>
void PostTo(const std::unordered_map<std::string, std::vector<D>>& map, const std::string& subject,
            const Args&... args) {
    auto it = map.find(subject);
    if (it == map.end() || it->second.empty())
        return;
    // A copy, so subscribers may subscribe or unsubscribe while we post.
    const std::vector<D> chain = it->second;
    // `it` must not be used from here on: a callback that adds a new subject can rehash the map
    // and invalidate it.
    for (const D& callback : chain) {
        try {
            callback(args...);
        } catch (const std::exception& e) {
            eng::Log::Exception(e.what(), "NotificationService.Post " + subject);
        } catch (...) {
            eng::Log::Exception("unknown exception", "NotificationService.Post " + subject);
        }
    }
}

} // namespace

NotificationService& NotificationService::Instance() {
    // Held across both test and creation, so simultaneous first calls build one instance.
    std::lock_guard<std::mutex> guard(_lock);
    if (!_instance)
        _instance = std::make_unique<NotificationService>();
    return *_instance;
}

void NotificationService::Add(const std::string& subject, const UpdateDelegator& delegator) {
    AddTo(_delegateMap, subject, delegator, NothingUpdate());
}

void NotificationService::Remove(const std::string& subject, const UpdateDelegator& delegator) {
    RemoveFrom(_delegateMap, subject, delegator);
}

void NotificationService::Post(const std::string& subject) {
    PostTo(_delegateMap, subject);
}

void NotificationService::Add(const std::string& subject, const Delegator& delegator) {
    AddTo(_maps, subject, delegator, NothingData());
}

void NotificationService::Remove(const std::string& subject, const Delegator& delegator) {
    RemoveFrom(_maps, subject, delegator);
}

void NotificationService::Post(const std::string& subject, const Hashtable& data) {
    PostTo(_maps, subject, data);
}
