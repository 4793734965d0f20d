#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/math/Vec2.h"

#include <memory>
#include <string>

namespace eng {
class CircleCollider2D;
class SkeletonAnimation;
} // namespace eng
namespace TabulaImpl {
class Ball;
} // namespace TabulaImpl
class Stage;

/// The balloon the player protects. It never moves itself: the level run puts it on the start stage's
/// first checkpoint and the course scrolls past it. An obstacle that touches it bursts it (unless the
/// shield is on); it tells which stage lies under it through a circle query on the layer "Background".
/// The home screen's preview balloon is the same component.
class BallController : public eng::Component {
public:
    BallController() { receivesUpdates = false; }

    /// The balloon's visual; its object also carries the circle collider.
    eng::Handle<eng::SkeletonAnimation> view;
    /// The burst effect (may be empty).
    std::shared_ptr<eng::Prefab> deadVFX;
    /// Found by Setup on the view's object.
    eng::Handle<eng::CircleCollider2D> circleCollider;
    /// The bound ball row (its SkinName is read here).
    const TabulaImpl::Ball* data = nullptr;
    /// From the start of the burst until Setup or OnRevice.
    bool isDead = false;

    /// Seconds of real time between the burst and GameController::OnDead.
    static constexpr float kDeathDelay = 0.5f;
    static constexpr const char* kAnimationName = "animation";

    /// Binds the row, alive again, finds the collider, animates on real time and applies the skin.
    void Setup(const TabulaImpl::Ball* ball);
    /// Applies the row's skin (nothing without a row or skin name).
    void LoadSkin();
    /// Undoes the burst: visible again, the burst effects under the balloon removed.
    void OnRevice();
    /// The shield switches the circle collider off and on.
    void ShieldActive();
    void ShieldDeactive();
    /// The level id and stage index of the backdrop under the balloon; -1 and empty when there is none.
    void GetPlayingLevel(int& stageIndex, std::string& levelId) const;
    /// The stage under the balloon, or null.
    Stage* GetPlayingStage() const;
    /// Centre of the view's world bounds.
    eng::Vec2 GetCenterPos() const;
    /// The circle collider's radius (0, logged, without one).
    float GetColliderSize() const;
    /// The death routine, not yet started.
    eng::Routine IEOnDead();

    void OnCollisionEnter2D(const eng::Collision2D& collision) override;
    void OnTriggerEnter2D(eng::Collider2D* other) override;

private:
    /// Radius of the stage query: the collider's as stored (no object scale).
    float QueryRadius() const;
    class Background* BackdropUnder() const;
};
