#pragma once

#include "engine/core/Component.h"

#include <limits>

/// A point of a stage that tells the level run when the balloon has passed it: in the first frame in which
/// the distance to the balloon grows again, one frame after the closest approach, and only once. It
/// measures every frame, paused or not; while the stages stand still the distance stays the same.
class CheckPoint : public eng::Component {
public:
    bool isReached = false;
    /// The smallest distance to the balloon seen so far, world units.
    float minDistance = std::numeric_limits<float>::max();

    void Update() override;
};
