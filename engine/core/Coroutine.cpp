/*
 * Runs component-owned coroutines cooperatively, with one entry per started root routine. An await
 * stores its condition in the promise of the suspended frame; Pass reads it from the entry's leaf,
 * the innermost frame of a nested chain, and resumes that frame once the condition holds.
 * Stopping, finishing and failing only set flags, and Sweep frees the marked entries when depth is
 * back to 0. Destroying a root frame also destroys the child routines held in it.
 */
#include "engine/core/Coroutine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <exception>

namespace eng {

// An ending child hands control straight back to its parent, which becomes the leaf again so that
// the next Pass reads the right promise. After a failure the parent is not resumed: the whole
// chain ends.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(HandleType h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && p.entry && !p.entry->failed) {
        p.entry->leaf = p.parent;
        return p.parent;
    }
    if (p.entry)
        p.entry->finished = true;
    return std::noop_coroutine();
}

// Called while the escaped exception is being handled, so the rethrow only sorts it by type for
// the log. Nothing is thrown on, so resume() returns normally and its callers reach their --depth.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Exception(e.what(), "coroutine");
    } catch (...) {
        Log::Exception("unknown exception", "coroutine");
    }
    if (entry)
        entry->failed = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle)
            handle.destroy();
        handle = o.handle;
        o.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle)
        handle.destroy();
}

// The entry pointer is passed down from the awaiting frame, so at any nesting level the leaf and
// the flags belong to the one started root.
std::coroutine_handle<> Routine::await_suspend(HandleType awaiting) noexcept {
    promise_type& child = handle.promise();
    child.parent = awaiting;
    child.entry = awaiting.promise().entry;
    if (child.entry)
        child.entry->leaf = handle;
    return handle;
}

void NextFrame::await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = Routine::WaitKind::NextFrame;
    // Pass wants a higher frame number than this: a wait begun in frame 10 is skipped by Run(10)
    // and resumed by Run(11).
    h.promise().waitFrame = Time::frameCount();
}

void WaitForSeconds::await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = Routine::WaitKind::GameTime;
    h.promise().waitUntil = Time::time() + seconds;
    // Keeps even a wait of 0 seconds from resuming in the frame it began.
    h.promise().waitFrame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = Routine::WaitKind::RealTime;
    h.promise().waitUntil = Time::unscaledTime() + seconds;
    h.promise().waitFrame = Time::frameCount();
}

void WaitUntil::await_suspend(Routine::HandleType h) noexcept {
    h.promise().wait = Routine::WaitKind::Predicate;
    h.promise().predicate = std::move(predicate);
    h.promise().predicateWhile = false;
    h.promise().waitFrame = Time::frameCount();
}

void WaitWhile::await_suspend(Routine::HandleType h) noexcept {
    h.promise().wait = Routine::WaitKind::Predicate;
    h.promise().predicate = std::move(predicate);
    // Makes Pass invert the result, so the wait ends on the first false.
    h.promise().predicateWhile = true;
    h.promise().waitFrame = Time::frameCount();
}

void WaitForEndOfFrame::await_suspend(Routine::HandleType h) const noexcept {
    h.promise().wait = Routine::WaitKind::EndOfFrame;
    h.promise().waitFrame = Time::frameCount();
}

bool CoroutineHandle::IsRunning() const {
    return CoroutineScheduler::Get().IsRunning(id);
}

CoroutineScheduler& CoroutineScheduler::Get() {
    static CoroutineScheduler* scheduler = new CoroutineScheduler();
    return *scheduler;
}

CoroutineHandle CoroutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid())
        return {};
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (owner ? owner->name() : std::string()) + "' is inactive!");
        return {};
    }
    auto entry = std::make_unique<detail::CoroutineEntry>();
    entry->id = nextId++;
    entry->owner = owner;
    // Only compared as an address, never dereferenced, so StopAll still matches entries whose
    // owner handle no longer resolves.
    entry->ownerRaw = owner;
    entry->root = routine.Release();
    entry->leaf = entry->root;
    entry->root.promise().entry = entry.get();
    detail::CoroutineEntry* raw = entry.get();
    // Copied now because a body that ends without waiting may be freed, entry included, by the
    // Sweep below.
    std::uint64_t id = raw->id;
    entries.push_back(std::move(entry));
    // Runs at once up to its first wait. While any coroutine body runs, stopped ones are only marked: the
    // running body may be the one that was stopped, and its frame must outlive its own code.
    ++depth;
    raw->leaf.resume();
    --depth;
    Sweep();
    return CoroutineHandle(id);
}

void CoroutineScheduler::Sweep() {
    if (depth > 0)
        return;
    std::vector<std::unique_ptr<detail::CoroutineEntry>> dead;
    for (auto& e : entries)
        if (e->finished || e->failed)
            dead.push_back(std::move(e));
    if (dead.empty())
        return;
    // Marked entries leave the list before any frame is destroyed: destructors of a frame's locals
    // may call Start or Stop, which would otherwise change the list mid-loop or meet the nulls
    // left by the moves.
    std::erase(entries, nullptr);
    // A frame's locals may stop other coroutines as they go; those are only marked until the next sweep.
    ++depth;
    for (auto& e : dead)
        e->root.destroy();
    --depth;
}

void CoroutineScheduler::Stop(const CoroutineHandle& handle) {
    for (auto& e : entries)
        if (e->id == handle.Id())
            e->finished = true;
    Sweep();
}

void CoroutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries)
        if (e->ownerRaw == owner)
            e->finished = true;
    Sweep();
}

void CoroutineScheduler::OnOwnerDeactivated(const Component* owner) {
    for (auto& e : entries) {
        if (e->ownerRaw != owner)
            continue;
        Component* c = e->owner.Get();
        if (!c || c->destroyed || !c->gameObject() || !c->gameObject()->activeInHierarchy())
            e->finished = true;
    }
    Sweep();
}

// Id 0, held by a default handle, matches nothing because ids start at 1.
bool CoroutineScheduler::IsRunning(std::uint64_t id) const {
    for (auto& e : entries)
        if (e->id == id)
            return !e->finished && !e->failed;
    return false;
}

std::size_t CoroutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto& e : entries)
        if (!e->finished && !e->failed)
            ++n;
    return n;
}

void CoroutineScheduler::Pass(bool endOfFrame, long long frame) {
    ++depth;
    // Coroutines started during this pass land past n and are first looked at in the next one.
    // Adding them may reallocate the vector, hence the index; e stays valid because each entry has
    // its own allocation.
    size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        detail::CoroutineEntry* e = entries[i].get();
        if (e->finished || e->failed)
            continue;
        Component* owner = e->owner.Get();
        if (!owner || owner->destroyed || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
            e->finished = true;
            continue;
        }
        Routine::promise_type& p = e->leaf.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == Routine::WaitKind::EndOfFrame;
        } else {
            switch (p.wait) {
            case Routine::WaitKind::None:
                ready = true;
                break;
            case Routine::WaitKind::NextFrame:
                ready = frame > p.waitFrame;
                break;
            case Routine::WaitKind::GameTime:
                // The tolerance absorbs rounding: 0.1 added ten times as doubles gives
                // 0.9999999999999999, which would otherwise miss a deadline of 1.0 and cost
                // another frame.
                ready = frame > p.waitFrame && Time::time() >= p.waitUntil - 1e-9;
                break;
            case Routine::WaitKind::RealTime:
                ready = frame > p.waitFrame && Time::unscaledTime() >= p.waitUntil - 1e-9;
                break;
            case Routine::WaitKind::Predicate:
                if (frame > p.waitFrame) {
                    bool value = false;
                    try {
                        value = p.predicate ? p.predicate() : true;
                    } catch (const std::exception& ex) {
                        Log::Exception(ex.what(), "coroutine wait");
                        e->failed = true;
                        continue;
                    } catch (...) {
                        Log::Exception("unknown exception", "coroutine wait");
                        e->failed = true;
                        continue;
                    }
                    ready = p.predicateWhile ? !value : value;
                }
                break;
            case Routine::WaitKind::EndOfFrame:
                break;
            }
        }
        if (!ready)
            continue;
        // Cleared before resuming, because the body may store its next wait in this same promise,
        // or end and have its frame destroyed by the parent, leaving p dangling.
        p.wait = Routine::WaitKind::None;
        p.predicate = nullptr;
        e->leaf.resume();
    }
    --depth;
    Sweep();
}

void CoroutineScheduler::Run(long long frame) {
    currentFrame = frame;
    Pass(false, frame);
}

void CoroutineScheduler::RunEndOfFrame(long long frame) {
    Pass(true, frame);
}

void CoroutineScheduler::Clear() {
    // Emptied first, so locals that stop coroutines as their frames go find none listed.
    auto all = std::move(entries);
    entries.clear();
    ++depth;
    for (auto& e : all)
        e->root.destroy();
    --depth;
}

} // namespace eng
