#include "engine/time/Disposable.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/time/TimeModule.h"

#include <unordered_map>

namespace eng {

namespace {

// Strong references: a subscription tied to an owner lives until it ends, even when nobody keeps its handle.
using OwnerMap = std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<Disposable::State>>>;

OwnerMap& Owners() {
    static OwnerMap* owners = new OwnerMap();
    return *owners;
}

void RunDispose(Disposable::State& s) {
    if (s.disposed)
        return;
    s.disposed = true;
    // Move out, so a dispose action that drops the last copy of this subscription stays valid while it runs.
    auto fn = std::move(s.dispose);
    s.dispose = nullptr;
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), "subscription dispose");
    } catch (...) {
        Log::Exception("unknown exception", "subscription dispose");
    }
}

} // namespace

Disposable Disposable::Create(std::function<void()> dispose) {
    auto s = std::make_shared<State>();
    s->dispose = std::move(dispose);
    return Disposable(std::move(s));
}

void Disposable::Dispose() const {
    if (state)
        RunDispose(*state);
}

bool Disposable::IsDisposed() const {
    if (!state || state->disposed)
        return true;
    for (const auto& o : state->owners)
        if (!o)
            return true;
    return false;
}

const Disposable& Disposable::AddTo(Component* owner) const {
    if (!state)
        return *this;
    if (!owner || owner->destroyed) {
        // Tied to something already gone: end it now rather than leave it running for ever.
        Dispose();
        return *this;
    }
    state->owners.emplace_back(owner);
    detail::DisposableOwners::Tie(owner, state);
    return *this;
}

const Disposable& Disposable::AddTo(GameObject* owner) const {
    return AddTo(owner ? static_cast<Component*>(owner->transform()) : nullptr);
}

namespace detail {

void DisposableOwners::Tie(Component* owner, const std::shared_ptr<Disposable::State>& state) {
    EnsureTimeHooks();
    auto& list = Owners()[owner->InstanceId()];
    // Popups tie a fresh subscription at every opening; forget the ones that have ended meanwhile.
    std::erase_if(list, [](const std::shared_ptr<Disposable::State>& s) { return s->disposed; });
    list.push_back(state);
}

void DisposableOwners::OwnerDestroyed(Component* owner) {
    OwnerMap& owners = Owners();
    auto it = owners.find(owner->InstanceId());
    if (it == owners.end())
        return;
    auto list = std::move(it->second);
    owners.erase(it);
    for (auto& s : list)
        RunDispose(*s);
}

void DisposableOwners::Clear() {
    auto dropped = std::move(Owners());
    Owners().clear();
}

} // namespace detail

} // namespace eng
