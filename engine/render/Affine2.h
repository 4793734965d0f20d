#pragma once

#include "engine/math/Affine2.h"

namespace eng {

class Transform;
/// The world map of a transform (parents' maps applied), built from its local pose, as the renderer places
/// it. An object with a RectTransform whose parent has none (world-space text) is placed at its anchored
/// position.
Affine2 WorldMatrixOf(const Transform* transform);

} // namespace eng
