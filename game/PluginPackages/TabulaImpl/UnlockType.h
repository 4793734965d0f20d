#pragma once

#include <cstdint>

namespace TabulaImpl {

/// How a balloon or protector is obtained.
enum class UnlockType : std::int32_t { Free = 0, Ads = 1, Coin = 2, Gift = 3 };

} // namespace TabulaImpl
