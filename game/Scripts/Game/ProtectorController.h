#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vec2.h"

namespace eng {
class Rigidbody2D;
class SpriteRenderer;
} // namespace eng
namespace TabulaImpl {
class Protector;
} // namespace TabulaImpl

/// The protector the player drags with one finger to knock obstacles away from the balloon. The level run
/// steps it once per unpaused frame: it follows touch 0 with the offset kept from when the touch began,
/// moves towards the finger at the row's speed, stays inside the camera's view and hands the result to the
/// physics engine as a position move.
class ProtectorController : public eng::Component {
public:
    ProtectorController() { receivesUpdates = false; }

    /// The arithmetic of one drag step, kept apart from the component so it can be run (and tested) on
    /// plain values. All points lie in the plane of the game.
    struct MoveSystem {
        /// Where the finger wants the protector.
        eng::Vec2 targetPos{};
        eng::Vec2 curPos{};
        /// (size, size): the margin kept from the camera's edges.
        eng::Vec2 protectorSize{};
        /// The one-element result buffer.
        eng::Vec2* nextPos = nullptr;
        /// The camera's half-width and half-height, world units.
        eng::Vec2 camSize{};
        eng::Vec2 camPos{};
        /// The frame's game-time step, seconds.
        float deltaTime = 0.0f;
        /// World units per second.
        float moveSpeed = 0.0f;

        void Execute();
        /// Steps from `current` towards `target` by at most `maxDistanceDelta`.
        static eng::Vec2 MoveTowards(eng::Vec2 current, eng::Vec2 target, float maxDistanceDelta);
        /// The point clamped into the camera rectangle shrunk by `size` on every side; where the margin is
        /// larger than the half extent the lower bound wins.
        eng::Vec2 ClaimInScreen(eng::Vec2 point, eng::Vec2 size) const;
    };

    /// The protector's visual; its object carries the protector's collider.
    eng::Handle<eng::SpriteRenderer> view;
    /// The body that is moved.
    eng::Handle<eng::Rigidbody2D> rb2D;
    /// The bound row: Size scales the view, MoveSpeed is the speed towards the finger.
    const TabulaImpl::Protector* data = nullptr;
    /// Protector position minus finger position, taken when the current touch began.
    eng::Vec2 offset{};
    /// Margin kept from the camera's edges: the mean of the view's full width and height at Setup.
    float size = 0.0f;
    /// The camera's half-width and half-height at Setup, world units.
    eng::Vec2 camSize{};

    /// Binds the row, measures the margin, takes the camera's size, scales the view, centres on the camera.
    void Setup(const TabulaImpl::Protector* protector);
    /// Cancels what contacts did to the body, then one drag step.
    void ManualUpdate();
    void Move();
    /// The shield switches the view's collider off and on.
    void ShieldActive();
    void ShieldDeactive();
    void CheckOverlap() {}
};
