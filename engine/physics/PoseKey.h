#pragma once

#include <cstdint>

namespace eng {

class Transform;

/// What a transform's kept world pose is computed from, one level up: its own change count, its parent and
/// the parent's world stamp. The world pose changes exactly when one of the three does (the kept pose is
/// recomputed on the same test), so physics can tell that a transform moved without recomputing its pose:
/// only the parent's, which every body and collider below that parent shares.
struct PoseKey {
    const Transform* parent = nullptr;
    std::uint64_t parentStamp = 0;
    unsigned version = 0;
    /// False until the first key is taken, so a fresh key never matches it.
    bool taken = false;

    bool operator==(const PoseKey&) const = default;
};

} // namespace eng
