#pragma once

#include "game/PluginPackages/Utilities/Delegate.h"

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

/// The resource-change bus: a string-keyed event bus. The profile posts a resource id ("RE001" for
/// coins) after every change of that resource, and every label showing it refreshes.
///
/// A subject's chain is an ordered multicast list: a callback added twice is called twice per post,
/// and Remove takes away its last occurrence. A post calls a copy of the chain, so subscribing or
/// unsubscribing from inside a callback takes effect from the next post; a callback that throws is
/// logged and the rest are still called.
class NotificationService {
public:
    using Hashtable = std::map<std::string, std::any>;
    using UpdateDelegator = Delegate<void()>;
    using Delegator = Delegate<void(const Hashtable& data)>;
    using DelegatorBadge = Delegate<void(std::int32_t count)>;

    NotificationService() = default;

    static NotificationService& Instance();

    void Add(const std::string& subject, const UpdateDelegator& delegator);
    void Remove(const std::string& subject, const UpdateDelegator& delegator);
    void Post(const std::string& subject);

    void Add(const std::string& subject, const Delegator& delegator);
    void Remove(const std::string& subject, const Delegator& delegator);
    void Post(const std::string& subject, const Hashtable& data);

private:
    std::unordered_map<std::string, std::vector<UpdateDelegator>> _delegateMap;
    std::unordered_map<std::string, std::vector<Delegator>> _maps;

    static inline std::unique_ptr<NotificationService> _instance;
    static inline std::mutex _lock;
};
