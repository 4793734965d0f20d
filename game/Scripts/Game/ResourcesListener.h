#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Label.h"

#include <string>
#include <utility>
#include <vector>

/// A label showing one resource amount of the profile (the coin balance), kept current through the
/// resource-change bus while the label is enabled.
class ResourcesListener : public eng::Component {
public:
    /// The resource id shown, and the bus subject listened to ("RE001" for coins).
    std::string resource;
    /// The label that shows the amount.
    eng::Handle<eng::Label> txtValue;

    /// The choices offered for `resource` when a scene is edited: (label, resource id).
    static const std::vector<std::pair<std::string, std::string>>& FriendlyResourcesKey();

    /// Shows the current amount as a plain decimal integer.
    void OnResourceChanged();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool subscribed = false;
    std::string subscribedTo;
};
