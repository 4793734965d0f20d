#pragma once

#include "engine/core/Component.h"

/// A marker on an obstacle's picture object; nothing looks for it.
class ObstView : public eng::Component {
public:
    ObstView() { receivesUpdates = false; }
};
