#pragma once

#include <memory>
#include <mutex>

/// Base of the game's plain shared objects (the profile, the data tables, the topic observer).
/// The one instance of T is made with T's parameterless constructor on the first call of Instance()
/// and lives until the process ends. Derive as `class UserInfo : public Singleton<UserInfo>`.
template <typename T> class Singleton {
public:
    /// The one instance, created on first use under a per-type lock. If T's constructor throws, the
    /// lock is released, nothing is stored, and the exception reaches the caller.
    static T& Instance() {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance)
            _instance = std::make_unique<T>();
        return *_instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline std::unique_ptr<T> _instance;
    static inline std::mutex _lock;
};
