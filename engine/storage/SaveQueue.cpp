/*
 * Holds back save callbacks, one per owner pointer, and runs them together when the engine's Saves
 * hook calls Flush, or when the last engine carrying that hook goes away. File writes build on
 * this: a record per path keeps the newest bytes beside the ones last written, and its address
 * serves as the owner. Until InitSaves has run, requests are done on the spot.
 */
#include "engine/storage/SaveQueue.h"

#include "engine/core/Checks.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteFile.h"
#include "engine/time/ModuleHooks.h"

#include <sys/stat.h>

#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace eng {

namespace fs = std::filesystem;

namespace {

struct Pending {
    const void* owner;
    std::function<void()> save;
};

// Never freed: saves may be asked for during static destruction.
std::vector<Pending>& Queue() {
    static auto* queue = new std::vector<Pending>();
    return *queue;
}

void Do(std::function<void()>& save) {
    try {
        save();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), "saves");
    } catch (...) {
        Log::Exception("unknown exception", "saves");
    }
}

ModuleHooks& Hooks() {
    static ModuleHooks* hooks = new ModuleHooks(
        [](Engine& engine, const ModuleHooks::Token& token) {
            engine.AddHook(
                FramePhase::Saves, [token] { SaveQueue::Flush(); }, "saves");
        },
        [] { SaveQueue::Flush(); });
    return *hooks;
}

struct FileWrite {
    std::string pending;
    std::string written;
    bool hasWritten = false;
    std::string what;
};

// Never freed, like the queue that points into it.
std::map<std::string, FileWrite>& FileWrites() {
    static auto* files = new std::map<std::string, FileWrite>();
    return *files;
}

// lstat does not follow links, so a symbolic link at the path fails the test and leads to a new
// write.
bool StillHolds(const fs::path& path, std::size_t size) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uintmax_t>(info.st_size) == size;
}

} // namespace

namespace SaveQueue {

// The thread is tested first, so the unlocked hook list is read here on the main thread alone.
void Request(const void* owner, std::function<void()> save) {
    // The queue belongs to the main thread; a save asked for elsewhere is done there and then, as before.
    if (!checks::OnMainThread() || !Hooks().Installed()) {
        Do(save);
        return;
    }
    for (Pending& p : Queue())
        if (p.owner == owner) {
            // Replacing in place keeps the order: requests A, B, then A again run A's newer save
            // first, then B's.
            p.save = std::move(save);
            return;
        }
    Queue().push_back({owner, std::move(save)});
}

bool IsPending(const void* owner) {
    if (!checks::OnMainThread())
        return false;
    for (const Pending& p : Queue())
        if (p.owner == owner)
            return true;
    return false;
}

bool DoNow(const void* owner) {
    if (!checks::OnMainThread())
        return false;
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it)
        if (it->owner == owner) {
            // Taken out of the queue before it runs, because the save may call Request, which can
            // reallocate the vector and invalidate the iterator.
            std::function<void()> save = std::move(it->save);
            queue.erase(it);
            Do(save);
            return true;
        }
    return false;
}

void Cancel(const void* owner) {
    if (!checks::OnMainThread())
        return;
    std::erase_if(Queue(), [owner](const Pending& p) { return p.owner == owner; });
}

void Flush() {
    // A few rounds for saves that ask for saves; one that keeps asking for itself waits for the next flush.
    for (int round = 0; round < 4 && !Queue().empty(); ++round) {
        std::vector<Pending> now;
        // Saves queued while this batch runs land in the emptied queue, not in the vector being
        // looped over. One that queues itself again each time runs four times here, and its fourth
        // request stays pending.
        now.swap(Queue());
        for (Pending& p : now)
            Do(p.save);
    }
}

} // namespace SaveQueue

void WriteFileAtFrameEnd(const fs::path& path, std::string bytes, std::string what) {
    // Map nodes do not move and no record is erased, so this reference stays valid as the owner
    // key and inside the deferred lambda.
    FileWrite& file = FileWrites()[path.string()];
    file.pending = std::move(bytes);
    file.what = std::move(what);
    SaveQueue::Request(&file, [&file, path] {
        if (file.hasWritten && file.pending == file.written && StillHolds(path, file.written.size()))
            return;
        std::string error;
        if (AtomicWriteFile(path, file.pending, error)) {
            file.written = std::move(file.pending);
            file.hasWritten = true;
        } else {
            file.hasWritten = false;
            Log::Error(file.what + ": cannot write " + path.string() + ": " + error);
        }
        file.pending.clear();
    });
}

void InitSaves(Engine& engine) {
    Hooks().Ensure(engine);
}

} // namespace eng
