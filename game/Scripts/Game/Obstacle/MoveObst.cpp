/*
 * Polls the balloon's range from ManualUpdate and, on the first hit, starts one tween on the
 * obstacle's own transform; isActive keeps later frames from starting it again.
 */
#include "game/Scripts/Game/Obstacle/MoveObst.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"

static const bool registered = eng::RegisterComponent<MoveObst>("MoveObst")
                                   .Base("Obstacle")
                                   .Field("moveTarget", &MoveObst::moveTarget)
                                   .Field("moveTime", &MoveObst::moveTime)
                                   .Field("canStop", &MoveObst::canStop)
                                   .Field("loop", &MoveObst::loop)
                                   .Field("ease", &MoveObst::ease)
                                   .Field("loopType", &MoveObst::loopType)
                                   .Field("activeRange", &MoveObst::activeRange)
                                   .Field("isActive", &MoveObst::isActive)
                                   .Done();

void MoveObst::Setup() {
    isActive = false;
}

// A stopped move stays stopped: isActive remains true, so CheckToActive returns early.
void MoveObst::OnCollide() {
    // Before activation there is no tween yet, so an early bump stops nothing and the move still starts.
    if (canStop)
        eng::Tween::Kill(transform());
}

void MoveObst::CheckToActive() {
    if (isActive)
        return;
    isActive = IsInActiveRange(activeRange);
    if (isActive)
        Active();
}

void MoveObst::ManualUpdate() {
    CheckToActive();
}

void MoveObst::Active() {
    isActive = true;
    eng::Transform* t = transform();
    // A tween still running on this transform would compete with the new one for its position.
    eng::Tween::Kill(t);
    // The end point is fixed here: from local (1, 2) a moveTarget of (3, 0) leads to (4, 2).
    eng::Tween::LocalMove(t, t->localPosition() + moveTarget, moveTime)
        .SetLoops(loop, loopType)
        .SetEase(ease);
}
