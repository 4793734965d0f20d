#pragma once

#include "engine/core/Handle.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Component;
class GameObject;

/// A subscription that can be ended (an interval timer, an event listener). Copies share one subscription.
/// Dropping the last copy does not end it: only Dispose does, or the destruction of an owner given to AddTo.
/// An empty Disposable (default constructed) holds nothing and reads as disposed.
class Disposable {
public:
    Disposable() = default;
    /// A subscription whose `dispose` runs once, at the first Dispose (or when an owner is destroyed).
    static Disposable Create(std::function<void()> dispose);

    /// Ends the subscription; harmless when it has ended already. Main thread only.
    void Dispose() const;
    /// True once disposed, or once an owner it was tied to has been destroyed.
    bool IsDisposed() const;
    /// True when it holds a subscription (ended or not).
    explicit operator bool() const { return state != nullptr; }

    /// Ties it to `owner`: it is disposed when the owner is destroyed (deactivation leaves it running).
    /// A game object owner stands for its transform, which lives exactly as long as the object.
    const Disposable& AddTo(Component* owner) const;
    const Disposable& AddTo(GameObject* owner) const;

    struct State {
        std::function<void()> dispose;
        bool disposed = false;
        std::vector<Handle<Component>> owners;
    };

private:
    explicit Disposable(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

namespace detail {
/// Which subscriptions each owner takes down with it (driven by the world's component listeners).
class DisposableOwners {
public:
    static void Tie(Component* owner, const std::shared_ptr<Disposable::State>& state);
    static void OwnerDestroyed(Component* owner);
    static void Clear();
};
} // namespace detail

} // namespace eng
