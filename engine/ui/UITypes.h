#pragma once

#include "engine/core/FieldCodec.h"
// TextAnchor (with its names for files) is the render module's, shared by world text and UI labels.
#include "engine/render/TextMesh.h"

namespace eng {

/// 0 left, 1 centre, 2 right.
inline int AnchorColumn(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
/// 0 upper, 1 middle, 2 lower.
inline int AnchorRow(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

/// Padding inside a layout group, in canvas units. In files: {"left": 10, "right": 10, "top": 0, "bottom":
/// 0}.
struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

template <> struct FieldCodec<RectOffset> : StructCodec<RectOffset> {};

} // namespace eng
