#pragma once

#include "engine/core/Component.h"

/// Keeps the object it sits on over the balloon: late in every frame it takes the balloon's x and y.
/// Without a balloon it stays where it is.
class BallUICam : public eng::Component {
public:
    void LateUpdate() override;
};
