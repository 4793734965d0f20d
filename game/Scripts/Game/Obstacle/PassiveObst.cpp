/*
 * Keeps the body kinematic from Setup until the first OnCollide, which latches isActive and hands
 * the body to physics.
 */
#include "game/Scripts/Game/Obstacle/PassiveObst.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Scripts/Game/GameController.h"

static const bool registered = eng::RegisterComponent<PassiveObst>("PassiveObst")
                                   .Base("Obstacle")
                                   .Field("rb2D", &PassiveObst::rb2D)
                                   .Field("isActive", &PassiveObst::isActive)
                                   .Done();

void PassiveObst::Setup() {
    if (rb2D)
        rb2D->SetBodyType(eng::RigidbodyType2D::Kinematic);
}

void PassiveObst::OnCollide() {
    if (isActive)
        return;
    // Later collisions return above, so a second hit cannot reset the body's speed to the move
    // velocity.
    isActive = true;
    if (!rb2D)
        return;
    rb2D->SetBodyType(eng::RigidbodyType2D::Dynamic);
    rb2D->SetVelocity(GameController::Instance()->GetMoveVelocity());
}
