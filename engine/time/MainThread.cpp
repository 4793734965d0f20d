#include "engine/time/MainThread.h"

#include "engine/core/Checks.h"
#include "engine/core/Log.h"

#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
    std::thread::id mainId = std::this_thread::get_id();
};

Queue& Q() {
    // Never freed: worker threads may still post while the process exits.
    static Queue* queue = new Queue();
    return *queue;
}

} // namespace

void MainThread::Post(std::function<void()> fn) {
    if (!fn)
        return;
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(fn));
}

bool MainThread::IsMainThread() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.mainId == std::this_thread::get_id();
}

void MainThread::MarkMainThread() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.mainId = std::this_thread::get_id();
    checks::SetMainThread();
}

void MainThread::Drain() {
    Queue& q = Q();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.items);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e.what(), "main-thread queue");
        } catch (...) {
            Log::Exception("unknown exception", "main-thread queue");
        }
        // Free the item now: what it holds (a finished task's frame) may post more work while it goes.
        fn = nullptr;
    }
}

std::size_t MainThread::PendingCount() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

void MainThread::Clear() {
    Queue& q = Q();
    // Destroying an item may post another (a dropped task cancels the tasks waiting on it), so repeat.
    for (int guard = 0; guard < 1000; ++guard) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(q.mutex);
            if (q.items.empty())
                return;
            batch.swap(q.items);
        }
        batch.clear();
    }
}

} // namespace eng
