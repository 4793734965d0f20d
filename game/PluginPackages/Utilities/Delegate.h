#pragma once

#include <functional>
#include <memory>
#include <utility>

/// A callback with an identity, so that a subscriber can later remove "the same" callback.
///
/// Two forms:
/// - bound to a member function: `Delegate<void()>::Bind<&ResourcesListener::OnResourceChanged>(this)`.
///   Two delegates bound to the same method of the same object are equal, even when made separately,
///   so a listener can unsubscribe with a delegate made afresh.
/// - any callable (a lambda): `Delegate<void()>(lambda)`. Its identity is the delegate itself: copies
///   of it compare equal, a second delegate made from the same lambda does not. Keep the delegate to
///   remove it later.
/// A default-constructed delegate is empty; calling it does nothing.
template <typename Signature> class Delegate;

template <typename R, typename... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;

    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                      std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& callable) // NOLINT(google-explicit-constructor): lambdas convert like C# delegates
        : function(std::make_shared<std::function<R(Args...)>>(std::forward<F>(callable))) {}

    /// A delegate that calls `Method` on `target`; equal to every other delegate of the same pair.
    template <auto Method, typename T> static Delegate Bind(T* target) {
        Delegate d;
        d.target = target;
        d.thunk = &CallMember<Method, T>;
        return d;
    }

    /// A delegate that calls the free or static function `Function`.
    template <auto Function> static Delegate Bind() {
        Delegate d;
        d.thunk = &CallFree<Function>;
        return d;
    }

    R operator()(Args... args) const {
        if (thunk)
            return thunk(target, std::forward<Args>(args)...);
        if (function && *function)
            return (*function)(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }

    explicit operator bool() const { return thunk != nullptr || (function && *function); }

    /// Same method on the same target, or copies of the same callable.
    bool operator==(const Delegate& other) const {
        if (thunk || other.thunk)
            return thunk == other.thunk && target == other.target;
        return function == other.function;
    }

private:
    using Thunk = R (*)(void*, Args...);

    template <auto Method, typename T> static R CallMember(void* object, Args... args) {
        return (static_cast<T*>(object)->*Method)(std::forward<Args>(args)...);
    }
    template <auto Function> static R CallFree(void*, Args... args) {
        return Function(std::forward<Args>(args)...);
    }

    // The target is only ever handed back to the thunk made for its own type.
    void* target = nullptr;
    Thunk thunk = nullptr;
    std::shared_ptr<std::function<R(Args...)>> function;
};
