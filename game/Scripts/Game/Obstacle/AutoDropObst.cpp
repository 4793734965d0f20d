/*
 * Holds the body kinematic until ManualUpdate finds the balloon in range or a collision arrives,
 * then hands it to physics once; both paths end in Active, and isActive blocks a second release.
 */
#include "game/Scripts/Game/Obstacle/AutoDropObst.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Scripts/Game/GameController.h"

static const bool registered = eng::RegisterComponent<AutoDropObst>("AutoDropObst")
                                   .Base("Obstacle")
                                   .Field("rb2D", &AutoDropObst::rb2D)
                                   .Field("activeRange", &AutoDropObst::activeRange)
                                   .Field("isActive", &AutoDropObst::isActive)
                                   .Done();

void AutoDropObst::Setup() {
    if (rb2D)
        rb2D->SetBodyType(eng::RigidbodyType2D::Kinematic);
    isActive = false;
}

void AutoDropObst::OnCollide() {
    if (!isActive)
        Active();
}

void AutoDropObst::CheckToActive() {
    if (isActive)
        return;
    isActive = IsInActiveRange(activeRange);
    if (isActive)
        Active();
}

void AutoDropObst::ManualUpdate() {
    CheckToActive();
}

void AutoDropObst::Active() {
    isActive = true;
    if (!rb2D)
        return;
    rb2D->SetBodyType(eng::RigidbodyType2D::Dynamic);
    // Starting at the stream's velocity avoids a visible halt on release: a scroll speed of 13
    // gives 13 x 50 / 65 = 10 units per second downwards.
    rb2D->SetVelocity(GameController::Instance()->GetMoveVelocity());
}
