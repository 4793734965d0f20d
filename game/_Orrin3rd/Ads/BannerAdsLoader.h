#pragma once

#include "engine/core/Component.h"

/// Ties the mediation banner to the life of its object: shown when the object is enabled, hidden when it is
/// disabled (nothing while the facade does not exist).
class BannerAdsLoader : public eng::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};
