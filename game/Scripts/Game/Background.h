#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "game/Scripts/Global/Constant.h"

#include <string>
#include <vector>

namespace eng {
class SpriteRenderer;
class TextMesh;
} // namespace eng

/// The backdrop of a stage: a sprite filling the stage, shaded as a vertical two-colour gradient, with
/// three clouds along its top edge and the level number. It also carries the identity of its stage, which
/// the balloon finds through its collider on the layer "Background".
///
/// Everything is laid out once, when the backdrop is created; nothing runs per frame.
class Background : public eng::Component {
public:
    Background() { receivesUpdates = false; }

    /// The backdrop's own local scale; the square sprite is one unit, so this is the stage's size.
    eng::Vec2 scale{1.0f, 1.0f};
    /// Extra height between the backdrop's top edge and the first cloud, world units.
    float offsetY = 0.0f;
    /// Vertical term of the label's anchored position (see OnScale), backdrop-local units.
    float txtLevelOffsetY = 0.0f;
    /// The gradient's top colour, also cloud 1's.
    eng::Color topColor = eng::Color::White();
    /// The gradient's bottom colour, also cloud 2's.
    eng::Color botColor = eng::Color::White();
    /// The level number, shown on a level's first stage.
    eng::Handle<eng::TextMesh> txtLevel;
    /// Exactly three clouds.
    std::vector<eng::Handle<eng::SpriteRenderer>> clouds;
    /// Reference screen in pixels; only the layout guide uses it.
    eng::Vec2 screenSize{1080.0f, 1920.0f};
    /// Reference visible width of the camera, world units; only the layout guide uses it.
    float camSize = Constant::Default::CAMERA_SIZE;
    /// Level id of the stage this backdrop belongs to (or the start or empty stage's address).
    std::string levelId;
    /// Index of that stage within its level.
    int stageIndex = 0;

    /// Children of the backdrop keep this share of the size they would have under an unscaled backdrop.
    static constexpr float kChildScale = 1.0f / 1.65f;
    /// Cloud 2 sits this far above cloud 1, cloud 0 this far above cloud 2 (world units).
    static constexpr float kCloud2Rise = 0.35f;
    static constexpr float kCloud0Rise = 0.5f;
    static constexpr const char* kCloudsInvalid =
        "<color=yellow>Clouds is invalid. Clouds.Length is greater or lower than 3.</color>";

    /// SetLayer, SetMaterial, SetCloudColor, OnScale, in this order.
    void Setup();
    void SetLayer();
    void SetMaterial();
    void SetCloudColor();
    void OnScale();
    /// Shows the label with the text, or hides it for an empty text.
    void SetTextLevel(const std::string& text);
    void SetStageInfo(const std::string& _levelId, int _stageIndex);
    void GetLevelInfo(std::string& outLevelId, int& outStageIndex) const;
    /// Half extents of the area a reference screen shows (the layout guide), world units.
    eng::Vec2 GuideHalfExtents() const;

    void Awake() override;

private:
    eng::SpriteRenderer* Sprite() const;
    bool HasThreeClouds() const;
};
