#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"
#include "game/Scripts/Game/Buff/Booster.h"

#include <string>
#include <vector>

namespace eng {
class Rigidbody2D;
class SpriteRenderer;
} // namespace eng
class Obstacle;

/// The root component of a stage template: its backdrop, body, checkpoints, obstacles and booster slot.
/// The level run sets it up when it arrives, steps its obstacles every unpaused frame and removes it once
/// it has scrolled out of sight.
///
/// The root is the vertical centre of the backdrop; the backdrop's height is the stage's height.
class Stage : public eng::Component {
public:
    Stage() { receivesUpdates = false; }

    /// The backdrop sprite; its object carries Background.
    eng::Handle<eng::SpriteRenderer> background;
    /// The body that scrolls the stage.
    eng::Handle<eng::Rigidbody2D> rb2D;
    /// Checkpoints in child order, lowest first; the first is where the balloon stands on the start stage.
    std::vector<eng::Handle<eng::Transform>> checkPoints;
    /// The stage's obstacles; an entry may be empty.
    std::vector<eng::Handle<Obstacle>> obstacles;
    /// A booster is spawned when the stage is set up.
    bool isHasBooster = false;
    /// Where the booster is placed.
    eng::Handle<eng::Transform> boosterPos;
    Booster booster = Booster::None;
    /// World y of the stage when it was set up, before it was placed.
    float spawnPosY = 0.0f;
    /// Stage index within its level.
    int index = 0;
    /// Level id of the stage ("StartStage0001" and "EmptyStage" for those stages).
    std::string level;
    /// The booster spawned for this stage, while it exists.
    eng::Handle<eng::GameObject> boosterSpawned;

    /// Stores the stage's identity, sets up its obstacles and booster, and labels its backdrop.
    void Setup(int _index, const std::string& _level);
    /// Steps every obstacle that still exists, last to first.
    void ManualUpdate();
    /// Out of range with nothing of it still drawn, or far enough below to go regardless.
    bool IsCanDestroy() const;
    /// One stage height below the lower edge of the view.
    bool IsOutOfRange() const;
    /// Two stage heights below the lower edge of the view.
    bool IsForceDestroy() const;
    /// Some obstacle of the stage, or a projectile of one of its shooters, is being drawn.
    bool IsHasObstVisible() const;
    /// World y one stage height below the lower edge of the main camera's view.
    float GetMinPosY() const;
    /// The same for a stage `sizeY` high.
    static float MinPosY(float sizeY);
    /// World y of the lower edge of the main camera's view (0 without a camera).
    static float ViewBottom();
    /// The stage's height: the backdrop sprite's world height (0 without a backdrop).
    float GetSizeY() const;
    /// Whether this is the last stage of its level (false, logged, for a level without a row).
    bool IsLastStage() const;
    void GetLevelInfo(int& outIndex, std::string& outLevel) const;
    /// World position of the booster slot, or the origin without one.
    eng::Vec2 GetBoosterPos() const;
    /// Whether the booster spawned for this stage still exists.
    bool IsHasBooster() const;
    const std::vector<eng::Handle<eng::Transform>>& GetCheckPoint() const { return checkPoints; }
    float GetSpawnPosY() const { return spawnPosY; }
    const std::vector<eng::Handle<Obstacle>>& GetObstacles() const { return obstacles; }
    /// Fills the references from the stage's own hierarchy (obstacles, backdrop, body, checkpoints).
    void ScanPreference();
};
