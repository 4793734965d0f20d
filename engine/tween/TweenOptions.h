#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <utility>
#include <variant>
#include <vector>

namespace eng {

/// How the passes of a looping tween follow each other.
enum class LoopType {
    Restart,     ///< each pass starts again from the start value
    Yoyo,        ///< passes alternate forward and backward
    Incremental, ///< each pass continues from where the last ended, by the same change
};

/// How a rotation tween reaches its end angle.
enum class RotateMode {
    Fast,          ///< the shortest way, at most half a turn
    FastBeyond360, ///< to exactly the angle given, turning as many times as that takes
    LocalAxisAdd,  ///< by the angle given, added to the current one
};

/// How the directions of a shake are picked.
enum class ShakeRandomness {
    Full,     ///< each direction turns back by half a turn plus a random amount up to the randomness
    Harmonic, ///< a steadier back-and-forth: a quarter of the random turn, and strength that varies less
};

/// A value a tween can start from (From(value)).
using TweenValue = std::variant<float, Vec2, Color>;

template <class E> struct EnumNames;
template <> struct EnumNames<LoopType> {
    static const std::vector<std::pair<LoopType, const char*>>* Names();
};

} // namespace eng
