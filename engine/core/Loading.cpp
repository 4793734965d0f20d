/*
 * Counts the open LoadingScope objects in one lock-free atomic; relaxed order is enough, since the
 * count publishes no other data.
 */
#include "engine/core/Loading.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<int> openScopes{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
} // namespace

LoadingScope::LoadingScope() {
    openScopes.fetch_add(1, std::memory_order_relaxed);
}

LoadingScope::~LoadingScope() {
    openScopes.fetch_sub(1, std::memory_order_relaxed);
}

bool LoadingInProgress() {
    return openScopes.load(std::memory_order_relaxed) > 0;
}

} // namespace eng
