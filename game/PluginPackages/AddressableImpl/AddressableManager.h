#pragma once

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AddressableImpl {

/// How a list load merges what it finds under its addresses. Each address names one asset here, so
/// the one mode is Union: every asset found under any of the addresses.
enum class MergeMode { Union };

/// A finished list load: whether every address loaded, and the assets, in address order.
template <typename T> struct AsyncListOperation {
    bool Succeeded = false;
    std::vector<std::shared_ptr<T>> Result;
};

/// Loads templates, sprites and materials by address. Each load is released right after its
/// completion action returns, so an action that needs the asset later keeps the pointer it was given.
class AddressableManager {
public:
    AddressableManager() = default;

    /// True for an address that is empty or only white space.
    static bool IsBlank(const std::string& address) {
        return std::all_of(address.begin(), address.end(),
                           [](unsigned char c) { return std::isspace(c) != 0; });
    }

    /// Loads one asset; onComplete gets it (or null when the load failed) on a later frame. Returns the
    /// asset when it was already loaded, else null. A blank address is logged and loads nothing.
    template <typename T>
    static std::shared_ptr<T> LoadAssetAsync(const std::string& address,
                                             std::function<void(std::shared_ptr<T>)> onComplete = nullptr) {
        if (IsBlank(address)) {
            eng::Log::Info("<color=red>Address can not null!!!</color>");
            return nullptr;
        }
        return eng::Assets::LoadAsync<T>(address, [address, onComplete](std::shared_ptr<T> asset) {
            if (onComplete)
                onComplete(asset);
            // Only a load that arrived holds the asset (a failed or mistyped one holds nothing).
            if (asset)
                eng::Assets::Release(address);
        });
    }

    /// Loads a list of assets, leaving blank addresses out. `callback` runs for each asset that loaded,
    /// `onComplete` once with the finished operation. A failed load (any address that did not load)
    /// completes with Succeeded false, and with releaseDependenciesOnFailure an empty Result. Always
    /// returns null. An empty list is logged and loads nothing.
    template <typename T>
    static std::shared_ptr<T>
    LoadAssetsAsync(const std::vector<std::string>& addresses,
                    std::function<void(std::shared_ptr<T>)> callback = nullptr,
                    std::function<void(const AsyncListOperation<T>&)> onComplete = nullptr,
                    MergeMode mode = MergeMode::Union, bool releaseDependenciesOnFailure = true) {
        (void)mode;
        if (addresses.empty()) {
            eng::Log::Info("<color=red>Addresses is null or empty!!!</color>");
            return nullptr;
        }
        std::vector<std::string> keys;
        for (const std::string& address : addresses)
            if (!IsBlank(address))
                keys.push_back(address);

        eng::Assets::LoadListAsync(keys, [keys, callback, onComplete, releaseDependenciesOnFailure](
                                             const std::vector<eng::AssetPtr>& assets) {
            AsyncListOperation<T> operation;
            operation.Succeeded = true;
            std::vector<std::string> loaded;
            for (std::size_t i = 0; i < assets.size() && i < keys.size(); ++i) {
                if (!assets[i]) {
                    operation.Succeeded = false;
                    continue;
                }
                // A mistyped asset is reported and given back by As.
                if (auto typed = eng::Assets::As<T>(keys[i], assets[i])) {
                    loaded.push_back(keys[i]);
                    operation.Result.push_back(typed);
                } else {
                    operation.Succeeded = false;
                }
            }
            if (!operation.Succeeded && releaseDependenciesOnFailure) {
                eng::Assets::Release(loaded);
                loaded.clear();
                operation.Result.clear();
            }
            if (callback)
                for (const auto& asset : operation.Result)
                    callback(asset);
            if (onComplete)
                onComplete(operation);
            eng::Assets::Release(loaded);
        });
        return nullptr;
    }
};

} // namespace AddressableImpl
