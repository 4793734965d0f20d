/*
 * Turns addresses into assets through the catalogue and one loader per kind, and keeps each loaded
 * main asset in a cache with a count of its loads. Immediate loads, queued loads and the loads
 * that content makes for the assets it names all pass through Acquire, which splits the address,
 * uses the cache or LoadMain, looks up the part and counts the load. Queued requests wait until
 * Assets::Update, hooked into the engine's Assets phase, delivers them in order in a later frame.
 * Everything shares one State without locks, so calls belong on one thread. Init must come before
 * loading; Init and Shutdown both drop the cache and the queue.
 */
#include "engine/assets/Assets.h"

#include "engine/assets/AssetSource.h"
#include "engine/assets/Catalogue.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/SceneKinds.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Loading.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

namespace eng {

namespace fs = std::filesystem;

namespace {

struct CacheEntry {
    AssetPtr asset;
    // Loads not yet given back by Release, not the number of pointers in use. A sheet and its
    // parts share this one count.
    int loads = 0;
};

struct Request {
    // The frame in which the request was made; Update leaves it queued while that frame lasts.
    long long frame = 0;
    // Chooses between the two callbacks. When false, addresses holds exactly one entry.
    bool list = false;
    std::vector<std::string> addresses;
    Assets::Callback single;
    Assets::ListCallback many;
    /// Already loaded when asked for: handed back by the call, its load already counted.
    AssetPtr ready;
};

struct State {
    State() {
        // The resolver set below reaches the state through Get(), so it must not be called until
        // this constructor has returned: Get() would re-enter the initialisation of its own
        // static.
        kinds["text"] = &TextAsset::Load;
        kinds["json"] = &JsonAsset::Load;
        AddSceneKinds(kinds);
        // Prefabs and scenes reach the assets they name (sprites, nested prefabs) through the core.
        SetAssetResolver(
            [](const std::string& address, std::string& error) { return ResolveForContent(address, error); });
    }
    static AssetPtr ResolveForContent(const std::string& address, std::string& error);
    // Kept across Shutdown, so registered loaders survive a new Init.
    std::map<std::string, AssetFactory> kinds;
    Catalogue catalogue;
    fs::path contentDir;
    bool initialised = false;
    // Keyed by main address, never by "Sheet[name]".
    std::unordered_map<std::string, CacheEntry> cache;
    std::deque<Request> pending;
    /// Main addresses whose loader is running (a prefab nesting prefabs loads re-entrantly).
    std::set<std::string> loading;
    /// Bumped by Init and Shutdown, so a completion that calls them stops the delivery loop.
    unsigned generation = 0;
    /// The engine whose Assets phase delivers completions (cleared when that engine drops the hook).
    Engine* attached = nullptr;
};

State& Get() {
    // Never destroyed: frame hooks of engines that outlive static destruction may still reach it.
    static State* state = new State();
    return *state;
}

/// Lives inside the hook; when the engine is destroyed (or drops the hook) the attachment ends with it.
struct Attachment {
    explicit Attachment(Engine* e) : engine(e) {}
    ~Attachment() {
        // Only the current attachment is cleared. If engine B was attached after engine A,
        // destroying A must leave B in place.
        if (Get().attached == engine)
            Get().attached = nullptr;
    }
    Engine* engine;
};

/// "Sheet[name]" -> ("Sheet", "name"); "Sheet" -> ("Sheet", "").
bool SplitAddress(const std::string& address, std::string& main, std::string& sub, std::string& error) {
    if (address.empty())
        return error = "the address is empty", false;
    const auto open = address.find('[');
    if (open == std::string::npos) {
        if (address.find(']') != std::string::npos)
            return error = "unbalanced ']' in the address", false;
        main = address;
        sub.clear();
        return true;
    }
    // The last test refuses an empty name: "Sheet[]" has size 7 and its bracket at 5, and 7 > 6.
    // "Sheet[a]" has size 8, and 7 > 7 is false, so it passes.
    if (open == 0 || address.back() != ']' || open + 2 > address.size() - 1)
        return error = "a sub-asset address is written \"Sheet[name]\"", false;
    // For "Sheet[name]", size 11 and bracket at 5, this takes 4 characters from position 6.
    sub = address.substr(open + 1, address.size() - open - 2);
    // Catches what the outer test lets through: "A[b][c]" ends in a bracket but leaves "b][c" as
    // the name.
    if (sub.find_first_of("[]") != std::string::npos)
        return error = "a sub-asset address is written \"Sheet[name]\"", false;
    main = address.substr(0, open);
    return true;
}

bool MakeSource(const State& s, const CatalogueEntry& entry, AssetSource& out, std::string& error) {
    out.address = entry.address;
    out.kind = entry.kind;
    out.entry = entry.entry;
    out.file.clear();
    // A kind may do without a file; its loader then gets an empty path and works from the entry.
    if (entry.file.empty())
        return true;
    out.file = s.contentDir / entry.file;
    // The catalogue refuses ".." and absolute paths; a symbolic link inside content/ could still point out.
    std::error_code ec;
    // The weak form resolves links in the part of the path that exists and accepts a missing tail,
    // so a missing file is left for the loader to report.
    const fs::path root = fs::weakly_canonical(s.contentDir, ec);
    const fs::path real = fs::weakly_canonical(out.file, ec);
    if (ec)
        return error = "cannot resolve \"" + entry.file + "\": " + ec.message(), false;
    // With the root /g/content, /g/content/a.png becomes "a.png", while /g/other/a.png becomes
    // "../other/a.png" and is refused. Whole path components are compared, so a file named
    // "..a.png" still passes.
    const fs::path inside = real.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..")
        return error = "\"" + entry.file + "\" resolves to " + real.string() + ", outside the content folder",
               false;
    return true;
}

AssetPtr LoadMain(State& s, const std::string& address, std::string& error) {
    if (!s.initialised)
        return error = "the asset catalogue is not loaded (Assets::Init)", nullptr;
    const CatalogueEntry* entry = s.catalogue.Find(address);
    if (!entry)
        return error = "no such address in the catalogue", nullptr;
    auto kind = s.kinds.find(entry->kind);
    if (kind == s.kinds.end())
        return error = "no loader for kind \"" + entry->kind + "\" (from " + entry->origin + ")", nullptr;
    AssetSource source;
    if (!MakeSource(s, *entry, source, error))
        return nullptr;
    // A prefab that (through others) nests itself would load for ever.
    if (!s.loading.insert(address).second)
        return error = "it contains itself through the assets it names", nullptr;
    // Stays null if the loader throws, so exceptions and null results share the failure path
    // below.
    AssetPtr asset;
    try {
        // Copied: a nested load may register kinds.
        AssetFactory factory = kind->second;
        LoadingScope loading;
        asset = factory(source, error);
    } catch (const std::exception& e) {
        error = std::string("the ") + entry->kind + " loader failed: " + e.what();
    } catch (...) {
        error = std::string("the ") + entry->kind + " loader failed with an unknown exception";
    }
    // Reached after a throw as well, because both handlers fall through to here. An address left
    // in the set would be refused as containing itself on every later load.
    s.loading.erase(address);
    if (!asset) {
        // A loader may give its own reason in error; the general text only fills the gap.
        if (error.empty())
            error = "the " + entry->kind + " loader gave nothing back";
        return nullptr;
    }
    asset->address = address;
    return asset;
}

/// Loads (or takes from the cache) and counts one load. Null with `error` set on failure.
AssetPtr Acquire(State& s, const std::string& address, std::string& error) {
    std::string main, sub;
    if (!SplitAddress(address, main, sub, error))
        return nullptr;
    AssetPtr asset;
    bool fresh = false;
    // A main asset still being loaded is not in the cache yet, so a cycle such as A naming B
    // naming A gets past this test and is stopped by the loading set in LoadMain.
    if (auto cached = s.cache.find(main); cached != s.cache.end()) {
        asset = cached->second.asset;
    } else {
        asset = LoadMain(s, main, error);
        if (!asset)
            return nullptr;
        fresh = true;
    }
    AssetPtr result = asset;
    if (!sub.empty()) {
        try {
            result = asset->GetSubAsset(sub);
        } catch (const std::exception& e) {
            error = "looking up part '" + sub + "' failed: " + e.what();
            return nullptr;
        }
        // A freshly read main asset is not cached for a part it lacks: nothing holds it.
        if (!result)
            return error = "'" + main + "' has no part named '" + sub + "'", nullptr;
        // The first address a part is found under sticks; a part that already has one keeps it.
        if (result->address.empty())
            result->address = address;
    }
    // Taken only after every step that can fail, because operator[] creates the entry and a
    // leftover one would make the address count as loaded with a null asset.
    CacheEntry& slot = s.cache[main];
    if (fresh)
        slot.asset = asset;
    // Loading "Sheet[a]" and then "Sheet[b]" leaves 2 here, and it takes two releases to drop the
    // sheet.
    ++slot.loads;
    return result;
}

AssetPtr AcquireOrLog(State& s, const std::string& address) {
    std::string error;
    AssetPtr asset = Acquire(s, address, error);
    if (!asset)
        Log::Error("Asset '" + address + "' could not be loaded: " + error);
    return asset;
}

void AttachToCurrent(State& s) {
    // Without a current engine nothing is hooked, and queued requests wait until an engine is
    // attached or Update is called directly.
    if (Engine* engine = Engine::Current(); engine && s.attached != engine)
        Assets::AttachTo(*engine);
}

template <class F> void Guarded(const std::string& what, F&& f) {
    // Callbacks run in the middle of Update's loop; an exception escaping from one would keep the
    // remaining requests from being delivered in this pass.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), what);
    } catch (...) {
        Log::Exception("unknown exception", what);
    }
}

AssetPtr State::ResolveForContent(const std::string& address, std::string& error) {
    // Does not log: the error goes back to the loader that asked, which can put it in its own
    // message.
    return Acquire(Get(), address, error);
}

} // namespace

void Assets::RegisterKind(const std::string& kind, AssetFactory factory) {
    if (kind.empty() || !factory) {
        Log::Error("Assets::RegisterKind: a kind needs a name and a loader; '" + kind + "' ignored");
        return;
    }
    // Replaces an earlier loader of the same name. Assets already in the cache are not loaded
    // again.
    Get().kinds[kind] = std::move(factory);
}

bool Assets::HasKind(const std::string& kind) {
    return Get().kinds.count(kind) != 0;
}

fs::path Assets::ResolveContentDir(const std::string& flag) {
    std::error_code ec;
    // The flag wins, then the environment variable. Neither path is checked for existence here, so
    // a wrong one shows up when the catalogue is loaded.
    if (!flag.empty())
        return fs::absolute(flag, ec);
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("BG_CONTENT_DIR"); env && *env)
        return fs::absolute(env, ec);
#ifdef BG_SOURCE_DIR
    // Used only if the folder exists, so a program run without its source tree falls through to
    // the folder beside the executable.
    if (fs::path source = fs::path(BG_SOURCE_DIR) / "content"; fs::is_directory(source, ec))
        return source;
#endif
    // On Linux this link names the running executable, which makes the result independent of the
    // working directory. The working directory matters only if the link cannot be read.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::absolute("content", ec);
    return exe.parent_path() / "content";
}

fs::path Assets::ContentDir() {
    State& s = Get();
    return s.initialised ? s.contentDir : ResolveContentDir();
}

bool Assets::Init(const fs::path& contentDir) {
    Shutdown();
    State& s = Get();
    std::error_code ec;
    // Made absolute so that a later change of working directory does not move the content folder.
    s.contentDir = fs::absolute(contentDir, ec);
    // Stays set even when the catalogue fails to load. The return value is the only sign of that
    // failure here.
    s.initialised = true;
    const bool ok = s.catalogue.Load(s.contentDir);
    AttachToCurrent(s);
    if (World* world = World::Current())
        InstallSceneLoader(*world);
    return ok;
}

void Assets::Shutdown() {
    State& s = Get();
    // Queued requests are dropped without their callbacks being called. Pointers already handed
    // out keep their assets; only the cache's own references go. The kinds and the engine hook
    // remain for the next Init.
    s.catalogue.Clear();
    s.cache.clear();
    s.pending.clear();
    s.contentDir.clear();
    s.initialised = false;
    ++s.generation;
}

bool Assets::Initialised() {
    return Get().initialised;
}

void Assets::AttachTo(Engine& engine) {
    State& s = Get();
    if (s.attached == &engine)
        return;
    // Shared because the hook's callable may be copied: all copies hold one Attachment, whose
    // destructor runs once, when the last copy goes. Held by value, the destruction of any copy
    // would end the attachment.
    auto attachment = std::make_shared<Attachment>(&engine);
    engine.AddHook(
        FramePhase::Assets, [attachment] { Assets::Update(); }, "asset loads");
    s.attached = &engine;
    InstallSceneLoader(engine.world());
}

std::vector<std::string> Assets::Addresses() {
    return Get().catalogue.Addresses();
}

std::vector<std::string> Assets::AddressesWithLabel(const std::string& label) {
    return Get().catalogue.WithLabel(label);
}

bool Assets::Describe(const std::string& address, AssetSource& out) {
    State& s = Get();
    // Neither loads nor counts anything. The reason for a failure is dropped, and out may be
    // partly filled when the result is false.
    const CatalogueEntry* entry = s.catalogue.Find(address);
    std::string error;
    return entry && MakeSource(s, *entry, out, error);
}

AssetPtr Assets::LoadSync(const std::string& address) {
    return AcquireOrLog(Get(), address);
}

AssetPtr Assets::LoadAsync(const std::string& address, Callback onComplete) {
    State& s = Get();
    AttachToCurrent(s);
    Request request;
    request.frame = Time::frameCount();
    request.addresses.push_back(address);
    request.single = std::move(onComplete);
    std::string main, sub, error;
    // If the main asset is cached, the load is made and counted now, and the pointer in the
    // request keeps the asset alive until delivery even if it is released meanwhile. If the part
    // is missing, ready stays null and Update tries again and logs the error.
    if (SplitAddress(address, main, sub, error) && s.cache.count(main))
        request.ready = Acquire(s, address, error);
    // Copied before the request is moved away. Null means not available yet, not that the load
    // failed; the callback comes in a later frame in both cases.
    AssetPtr now = request.ready;
    s.pending.push_back(std::move(request));
    return now;
}

void Assets::LoadListAsync(const std::vector<std::string>& addresses, ListCallback onComplete) {
    State& s = Get();
    AttachToCurrent(s);
    Request request;
    request.frame = Time::frameCount();
    request.list = true;
    // Cached or not, nothing in a list is loaded or counted until Update reaches it, and then the
    // whole list is handled in one frame.
    request.addresses = addresses;
    request.many = std::move(onComplete);
    s.pending.push_back(std::move(request));
}

void Assets::LoadListAsync(const AssetLabel& label, ListCallback onComplete) {
    std::vector<std::string> addresses = AddressesWithLabel(label.name);
    if (addresses.empty())
        Log::Warning("Assets: no address carries the label '" + label.name + "'");
    // An empty list is queued as well, so the callback still runs and gets no assets.
    LoadListAsync(addresses, std::move(onComplete));
}

void Assets::Release(const std::string& address) {
    State& s = Get();
    std::string main, sub, error;
    if (!SplitAddress(address, main, sub, error))
        return;
    auto it = s.cache.find(main);
    if (it == s.cache.end())
        return;
    // With a count of 2 the first release leaves 1 and the asset stays cached; the second reaches
    // 0 and removes the entry.
    if (--it->second.loads <= 0)
        s.cache.erase(it);
}

void Assets::Release(const std::vector<std::string>& addresses) {
    for (const auto& address : addresses)
        Release(address);
}

bool Assets::IsLoaded(const std::string& address) {
    std::string main, sub, error;
    // Looks at the main address alone, so any well-formed part name of a cached sheet gives true,
    // whether or not the sheet has that part.
    return SplitAddress(address, main, sub, error) && Get().cache.count(main) != 0;
}

int Assets::LoadCount(const std::string& address) {
    State& s = Get();
    std::string main, sub, error;
    if (!SplitAddress(address, main, sub, error))
        return 0;
    auto it = s.cache.find(main);
    return it == s.cache.end() ? 0 : it->second.loads;
}

void Assets::Update() {
    State& s = Get();
    const long long now = Time::frameCount();
    const unsigned generation = s.generation;
    // Requests made during this frame (completions asking for more included) wait for the next one.
    while (!s.pending.empty() && s.pending.front().frame != now) {
        // Taken off the queue before its callback runs, since the callback may add requests or
        // clear the queue through Shutdown.
        Request request = std::move(s.pending.front());
        s.pending.pop_front();
        if (request.list) {
            // A failed load leaves a null in its place, so positions match the requested
            // addresses.
            std::vector<AssetPtr> assets;
            assets.reserve(request.addresses.size());
            for (const auto& address : request.addresses)
                assets.push_back(AcquireOrLog(s, address));
            if (request.many)
                Guarded("completion of a list load", [&] { request.many(assets); });
        } else {
            const std::string& address = request.addresses.front();
            // A ready asset was counted in LoadAsync; acquiring it again would count the load
            // twice.
            AssetPtr asset = request.ready ? request.ready : AcquireOrLog(s, address);
            if (request.single)
                Guarded("completion of the load of '" + address + "'", [&] { request.single(asset); });
        }
        // The callback called Init or Shutdown. Anything queued now belongs to the new state and
        // waits for the next Update.
        if (s.generation != generation)
            break;
    }
}

std::size_t Assets::PendingCount() {
    return Get().pending.size();
}

void Assets::ReportWrongType(const std::string& address, const std::type_info& wanted, const Asset& got) {
    auto readable = [](const std::type_info& type) {
        int status = 0;
        char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        // Falls back to the raw type name if demangling fails. The demangled buffer comes from
        // malloc, hence the free below.
        std::string out = status == 0 && name ? name : type.name();
        std::free(name);
        return out;
    };
    Log::Error("Asset '" + address + "' is a " + readable(typeid(got)) + ", not the " + readable(wanted) +
               " that was asked for");
    // Gives back the load counted for this address. It comes after the message because it may drop
    // the cache's reference to the asset that got refers to.
    Release(address);
}

} // namespace eng
