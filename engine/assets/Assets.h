#pragma once

#include "engine/core/Asset.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

class Engine;
using Json = nlohmann::ordered_json;

struct AssetSource; // engine/assets/AssetSource.h

/// Builds the asset of one catalogue entry; returns null and says why in `error` when it cannot.
using AssetFactory = std::function<AssetPtr(const AssetSource& source, std::string& error)>;

/// Names a label of the catalogue for a list load: Assets::LoadListAsync(AssetLabel{"levelButtons"}, ...).
struct AssetLabel {
    std::string name;
};

/// Assets by address. The catalogue (every content/catalogue/*.json, merged) maps an address to a kind and
/// a content file; the module that owns a kind's type registers its loader. "Sheet[name]" names the part
/// `name` of the asset at "Sheet" (Asset::GetSubAsset) wherever an address is taken.
///
/// Loaded assets are cached by main address with a count of the loads that hold them: every successful
/// load (single, or each asset of a list) takes one, Release gives one back, and the cache lets go of the
/// asset with the last one. A caller that kept the pointer keeps a usable asset; the next load reads it
/// again. A failed load completes with null and writes one error line naming the address and the reason.
/// Main thread only.
class Assets {
public:
    /// Registers (or replaces) the loader of a kind. "text" (TextAsset) and "json" (JsonAsset) are built in.
    static void RegisterKind(const std::string& kind, AssetFactory factory);
    static bool HasKind(const std::string& kind);

    /// The content folder from a --content-dir value (when not empty), else $BG_CONTENT_DIR, else the source
    /// tree's content/ (when it exists), else content/ beside the executable.
    static std::filesystem::path ResolveContentDir(const std::string& flag = {});
    /// The folder given to Init, or ResolveContentDir() before it.
    static std::filesystem::path ContentDir();
    /// Loads the catalogue of a content folder and hooks completions into the current engine's Assets
    /// phase. Drops the cache and any load still pending. Returns false when anything in the catalogue was
    /// rejected (each problem logged; the good entries are used).
    static bool Init(const std::filesystem::path& contentDir);
    /// Forgets the catalogue, the cache and pending loads (kinds stay registered).
    static void Shutdown();
    static bool Initialised();
    /// Delivers completions during `engine`'s Assets phase and makes its world's LoadScene(name) build the
    /// scene asset at that address. Init and LoadAsync attach to Engine::Current() by themselves; attaching
    /// twice is harmless.
    static void AttachTo(Engine& engine);

    /// The catalogue's addresses, in merge order (catalogue files by name, entries as written).
    static std::vector<std::string> Addresses();
    /// The addresses carrying a label, in merge order.
    static std::vector<std::string> AddressesWithLabel(const std::string& label);
    /// The source a kind's loader would get for a main address, or false when the catalogue lacks it.
    static bool Describe(const std::string& address, AssetSource& out);

    /// Loads now. Null (logged) on failure.
    static AssetPtr LoadSync(const std::string& address);
    /// Null (logged) on failure or when the asset is not a T.
    template <class T> static std::shared_ptr<T> LoadSync(const std::string& address) {
        return As<T>(address, LoadSync(address));
    }

    using Callback = std::function<void(AssetPtr)>;
    using ListCallback = std::function<void(const std::vector<AssetPtr>&)>;

    /// Completes on a later frame, in request order, with the asset or null. Returns the asset at once when
    /// it is already loaded (the completion still runs on a later frame), else null.
    static AssetPtr LoadAsync(const std::string& address, Callback onComplete = {});
    template <class T>
    static std::shared_ptr<T> LoadAsync(const std::string& address,
                                        std::function<void(std::shared_ptr<T>)> onComplete) {
        AssetPtr now = LoadAsync(address, [address, onComplete](AssetPtr asset) {
            auto typed = As<T>(address, std::move(asset));
            if (onComplete)
                onComplete(std::move(typed));
        });
        // A mismatch is reported once, when the completion runs.
        return std::dynamic_pointer_cast<T>(now);
    }
    /// Completes once on a later frame with one entry per address, in order (null where a load failed).
    static void LoadListAsync(const std::vector<std::string>& addresses, ListCallback onComplete = {});
    /// Loads every address that carries the label, in merge order; no address with it completes empty.
    static void LoadListAsync(const AssetLabel& label, ListCallback onComplete = {});

    /// Gives back one load of the address ("Sheet[name]" gives back a load of "Sheet"). Releasing what
    /// is not loaded does nothing.
    static void Release(const std::string& address);
    static void Release(const std::vector<std::string>& addresses);
    /// True when the main asset of the address is in the cache.
    static bool IsLoaded(const std::string& address);
    /// Loads holding the main asset of the address (0 when it is not loaded).
    static int LoadCount(const std::string& address);

    /// Runs the completions of loads requested before this frame, in request order. The Assets frame
    /// phase calls it.
    static void Update();
    /// Loads requested and not yet completed.
    static std::size_t PendingCount();

    /// Casts to T; a non-null asset of another type is logged and its load given back.
    template <class T> static std::shared_ptr<T> As(const std::string& address, AssetPtr asset) {
        if (!asset)
            return nullptr;
        if (auto typed = std::dynamic_pointer_cast<T>(asset))
            return typed;
        ReportWrongType(address, typeid(T), *asset);
        return nullptr;
    }

private:
    static void ReportWrongType(const std::string& address, const std::type_info& wanted, const Asset& got);
};

} // namespace eng
